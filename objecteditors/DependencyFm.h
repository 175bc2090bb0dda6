#pragma once

// The dependencies frame of MySQL databases: the thread refreshes the
// object lists of its database copy and reports what the metadata model
// finds in the loaded definitions (no statement of its own); the frame
// places each dependency under its category, offers to register or connect
// another database a dependency lives in, paints the categories with their
// counts and opens objects on a double click. A FEDERATED table's server
// shows under its host and the host's federated-servers folder.

#include "frames/BaseDependencyFm.h"
#include "metadata/MySQLMetaObjects.h"

class TDDLFrame;
class TMyDatabase;

class TMyDependencyThread : public TDependencyThread {
  Q_OBJECT
public:
  using TDependencyThread::TDependencyThread;

protected:
  std::unique_ptr<TMetaRepository> CreateRepository() override;
  void ProcessObject(TMetaNamedItem *item) override;
  bool SkipRefresh() override { return false; }
  void RefreshCollections(TRefreshableMetaCollection *collection) override;
};

class TDependencyFrame : public TBaseDependencyFrame {
  Q_OBJECT
public:
  explicit TDependencyFrame(QWidget *parent = nullptr, TDependencyType viewType = dtBoth);

  TDDLFrame *frmDDL() const { return FfrmDDL; }
  // The object of a kind and name in the database: a table, else a view;
  // a trigger; a procedure, else a function, else a user-defined function;
  // an event. Other kinds are not looked up.
  static TMetaNamedItem *FindObjectByDepKind(TMyDatabase *database, TMyDepObjType kind,
                                             const QString &name);

protected:
  TDependencyThread *CreateThread() override;
  TBaseDDLFrame *GetDDLFrame() override;
  void AddDependency(const QString &name, const QString &parentName, TTreeList *tree,
                     int kind) override;
  void tlOnObjCustomDrawDataCell(TTreeList *tree, QPainter *painter,
                                 const QStyleOptionViewItem &option, TTreeListNode *node,
                                 bool &done) override;
  // A host-level object shows its definition (secrets masked).
  void tlOnObjChangeNode(TTreeList *tree, TTreeListNode *node) override;
  // A host-level object opens through the explorer's server objects.
  void tlOnObjDblClick(TTreeList *tree, TTreeListNode *node) override;

private:
  // The host node, its federated-servers folder and the server named by
  // the dependency; a host that is not connected is offered for connecting
  // first, and a declined or failed connection adds nothing.
  void AddFederatedServer(const QString &name, TTreeList *tree);
  // The registered, connected database of a dependency in another
  // database of the same server, after the questions; nullptr drops it.
  TMyDatabase *OtherDatabase(const QString &name);

  TDDLFrame *FfrmDDL;
};
