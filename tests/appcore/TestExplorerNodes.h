#pragma once

// A plain explorer tree as the explorer's tree list offers it, for the
// server kind and the favorites store.

#include "appcore/BaseServer.h"
#include "appcore/ExplorerTreeNode.h"

#include <QStringList>

#include <memory>
#include <vector>

// A plain tree of nodes as the explorer's tree list offers it.
class TTestNode : public IExplorerTreeNode {
public:
  explicit TTestNode(TTestNode *parent = nullptr, IExplorerTreeList *tree = nullptr)
      : FParent(parent), FTree(tree) {}
  QString Text() const override { return FText; }
  void SetText(const QString &text) override { FText = text; }
  int ImageIndex() const override { return FImage; }
  void SetImageIndex(int image) override { FImage = image; }
  TExplorerObject *Data() const override { return FData.get(); }
  void SetData(std::unique_ptr<TExplorerObject> data) override { FData = std::move(data); }
  int Count() const override { return int(FChildren.size()); }
  IExplorerTreeNode *Items(int index) const override { return FChildren.at(size_t(index)).get(); }
  IExplorerTreeNode *AddChild() override {
    FChildren.push_back(std::make_unique<TTestNode>(this, FTree));
    return FChildren.back().get();
  }
  void DeleteChildren() override { FChildren.clear(); }
  bool HasChildren() const override { return FHasChildren || !FChildren.empty(); }
  void SetHasChildren(bool value) override { FHasChildren = value; }
  bool Expanded() const override { return FExpanded; }
  void SetExpanded(bool value) override { FExpanded = value; }
  IExplorerTreeNode *Parent() const override { return FParent; }
  IExplorerTreeList *TreeList() const override { return FTree; }

private:
  QString FText;
  int FImage = -1;
  std::unique_ptr<TExplorerObject> FData;
  std::vector<std::unique_ptr<TTestNode>> FChildren;
  bool FHasChildren = false, FExpanded = false;
  TTestNode *FParent;
  IExplorerTreeList *FTree;
};

class TTestTree : public IExplorerTreeList {
public:
  IExplorerTreeNode *TopVisibleNode() const override { return FTop; }
  void SetTopVisibleNode(IExplorerTreeNode *node) override { FTop = node; }
  void BeginUpdate() override { ++Updates; }
  void EndUpdate() override { --Updates; }
  IExplorerTreeNode *FTop = nullptr;
  int Updates = 0;
};

inline QStringList ChildTexts(const IExplorerTreeNode *node) {
  QStringList texts;
  for (int i = 0; i < node->Count(); ++i)
    texts << node->Items(i)->Text();
  return texts;
}
