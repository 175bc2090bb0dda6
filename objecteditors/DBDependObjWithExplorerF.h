#pragma once

// The editor window with a small object explorer in its navigation bar
// (the table editor's list of the table's parts): root nodes per kind with
// their items, refreshed with the window's object, the focused node's
// place kept across refreshes. A root shows how many items it holds, an
// item its description.

#include "objecteditors/DBDependObjF.h"

class TTreeList;
class TTreeListNode;

// What an explorer node of the window stands for.
struct TExplObject {
  QString ObjName;
  QString ObjNameSpace;
  QString ObjDescription;
  unsigned ObjType = 0;
  unsigned ObjData = 0;
};

class TfmDBDependObjWithExplorer : public TfmDBDependObj {
  Q_OBJECT
public:
  explicit TfmDBDependObjWithExplorer(QWidget *owner = nullptr);
  ~TfmDBDependObjWithExplorer() override;

  TNavBarGroup *ngExplorer() const { return FngExplorer; }
  TTreeList *tlExplorerTree() const { return FtlExplorerTree; }
  bool ExplorerVisible() const;
  void SetExplorerVisible(bool value);

  // The record of a node, or none.
  static TExplObject *ExplObjectOf(TTreeListNode *node);
  // Gives the node a record it owns.
  static TExplObject *SetExplObject(TTreeListNode *node, const TExplObject &object);

  void DoLoadSettings() override;
  void SetManagerDatabase(TManagerDatabase *database) override;
  void SetObjectName(const QString &name) override;
  void DoRefreshObject() override;

  // Rebuilds the tree keeping the focused node's place.
  void RefreshExplorer();
  // Refills the items of a kind (-1 all), keeping the focused place unless
  // a full refresh runs.
  void RefreshExplorerItems(int objectType);
  TTreeListNode *FindExplorerRootNode(int imageIndex) const;
  // What the cell of a node shows after its caption: "(count)" for a root
  // with items, "[description]" for an item that has one, else nothing.
  static QString ExplorerNodeNote(TTreeListNode *node);

protected:
  // Names the main window's explorer command after the object and checks
  // it while the explorer shows.
  void FormActivate() override;
  virtual void FillExplorerItems(int) {}
  virtual void CreateExplorerRootNodes() {}
  void LocalizerLanguageChanged() override;

private:
  void RememberFocus();
  void RestoreFocus();

  TNavBarGroup *FngExplorer;
  QWidget *FngExplorerControl;
  TTreeList *FtlExplorerTree;
  int FOldNodeIndex1 = -1;
  int FOldNodeIndex2 = -1;
  bool FExplorerFullRefreshing = false;
};
