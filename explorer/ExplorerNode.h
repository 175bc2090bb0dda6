#pragma once

// The explorer's trees: a tree list whose nodes carry the explorer object
// (TExplorerObject) they own, seen by the server kind through the node and
// tree interfaces of ExplorerTreeNode.h. Every node gets its adapter on
// first use; the adapter frees the explorer object with the node.

#include "appcore/ExplorerTreeNode.h"
#include "platform/ui/TreeList.h"

#include <QString>

#include <functional>
#include <memory>

class TExplorerObject;
class TExplorerTree;
class TManagerDatabase;

// The node's adapter: what the server kind sees of a node, and the owner of
// its explorer object.
class TExplorerNode final : public TTreeNodeObject, public IExplorerTreeNode {
public:
  explicit TExplorerNode(TTreeListNode *node);
  ~TExplorerNode() override;

  TTreeListNode *Node() const { return FNode; }
  TExplorerObject *Object() const { return FData.get(); }
  std::unique_ptr<TExplorerObject> TakeObject() { return std::move(FData); }

  QString Text() const override;
  void SetText(const QString &text) override;
  int ImageIndex() const override;
  void SetImageIndex(int imageIndex) override;
  TExplorerObject *Data() const override { return FData.get(); }
  void SetData(std::unique_ptr<TExplorerObject> data) override;
  int Count() const override;
  IExplorerTreeNode *Items(int index) const override;
  IExplorerTreeNode *AddChild() override;
  void DeleteChildren() override;
  bool HasChildren() const override;
  void SetHasChildren(bool value) override;
  bool Expanded() const override;
  void SetExpanded(bool value) override;
  IExplorerTreeNode *Parent() const override;
  IExplorerTreeList *TreeList() const override;

private:
  TTreeListNode *FNode;
  std::unique_ptr<TExplorerObject> FData;
};

// The adapter of a node (made when the node has none); nullptr for none.
TExplorerNode *ExplorerNode(TTreeListNode *node);
// The explorer object of a node, or nullptr.
TExplorerObject *NodeObject(const TTreeListNode *node);
void SetNodeObject(TTreeListNode *node, std::unique_ptr<TExplorerObject> object);
// Of the nodes that isDatabase accepts, the one named by the database's
// alias, else the first whose object belongs to the database; nullptr when
// none does. Nodes without an explorer object are passed over.
TTreeListNode *PickDatabaseNode(const QList<TTreeListNode *> &nodes, const TManagerDatabase *db,
                                const std::function<bool(TTreeListNode *)> &isDatabase);
// Both images of a node (the explorer keeps them equal).
void SetNodeImage(TTreeListNode *node, int image);
// The tree node behind an adapter handed out above.
TTreeListNode *TreeNodeOf(IExplorerTreeNode *node);

// A tree of the explorer: the main tree, a tab's tree, the window list.
class TExplorerTree : public TTreeList {
  Q_OBJECT
public:
  explicit TExplorerTree(QWidget *parent = nullptr);
  ~TExplorerTree() override;

  IExplorerTreeList *AsExplorerTreeList() { return &FList; }
  // An in-place editor is open.
  bool IsEditing() const { return state() == EditingState; }
  // Drops every handler, so that freeing the tree tells nobody.
  void ClearHooks();

  // The text of an outside drag (an SQL editor's selection) while it is over
  // the tree; empty for a drag of nodes.
  bool DragHasText() const { return FDragHasText; }
  QString DragText() const { return FDragText; }

  // The text the in-place editor starts with (once), instead of the caption.
  void SetEditorText(const QString &text) {
    FEditorText = text;
    FHasEditorText = true;
  }
  bool TakeEditorText(QString &text);

  // The tree is sorted by its captions (the explorer's Sort by Aliases).
  bool SortedByCaption() const { return FSortedByCaption; }
  void SetSortedByCaption(bool value) { FSortedByCaption = value; }

  // A node's explorer object is about to be freed with the node.
  std::function<void(TTreeListNode *node)> OnNodeFreed;

protected:
  // Editing started by the view asks OnEditing first, as ShowEditor does.
  bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void dragLeaveEvent(QDragLeaveEvent *event) override;

private:
  class TListAdapter : public IExplorerTreeList {
  public:
    explicit TListAdapter(TExplorerTree *tree) : FTree(tree) {}
    IExplorerTreeNode *TopVisibleNode() const override;
    void SetTopVisibleNode(IExplorerTreeNode *node) override;
    void BeginUpdate() override { FTree->BeginUpdate(); }
    void EndUpdate() override { FTree->EndUpdate(); }

  private:
    TExplorerTree *FTree;
  };
  void NoteDrag(QDropEvent *event);

  TListAdapter FList{this};
  bool FSortedByCaption = false;
  bool FHasEditorText = false;
  QString FEditorText;
  bool FDragHasText = false;
  QString FDragText;
};
