#pragma once

// The explorer tree as the server kind fills it: a node with its text, its
// two images, the node description it carries and its children. The
// explorer's tree list implements it; tests use a plain one.

#include <QString>

#include <memory>

class TExplorerObject;
class IExplorerTreeList;

class IExplorerTreeNode {
public:
  virtual ~IExplorerTreeNode();
  virtual QString Text() const = 0;
  virtual void SetText(const QString &text) = 0;
  // The normal image; the selected image is kept equal to it.
  virtual int ImageIndex() const = 0;
  virtual void SetImageIndex(int imageIndex) = 0;
  // The node's description (owned by the node), or nullptr.
  virtual TExplorerObject *Data() const = 0;
  virtual void SetData(std::unique_ptr<TExplorerObject> data) = 0;
  virtual int Count() const = 0;
  virtual IExplorerTreeNode *Items(int index) const = 0;
  virtual IExplorerTreeNode *AddChild() = 0;
  virtual void DeleteChildren() = 0;
  // The node shows an expand mark: it has children or is marked as having
  // them before they are loaded.
  virtual bool HasChildren() const = 0;
  virtual void SetHasChildren(bool value) = 0;
  virtual bool Expanded() const = 0;
  virtual void SetExpanded(bool value) = 0;
  virtual IExplorerTreeNode *Parent() const = 0;
  virtual IExplorerTreeList *TreeList() const = 0;
};

class IExplorerTreeList {
public:
  virtual ~IExplorerTreeList();
  virtual IExplorerTreeNode *TopVisibleNode() const = 0;
  virtual void SetTopVisibleNode(IExplorerTreeNode *node) = 0;
  // Suspends repainting until the matching EndUpdate.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
};
