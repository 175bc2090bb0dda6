/*
 * Looks for the next tree node whose caption matches a typed text, and tells where that text sits
 * within a caption. The search settles on a start node, puts the tree behind a TScope that steps
 * either among siblings or through the whole tree, and walks it until a caption fits or the
 * wrapped pass ends. Nothing is kept between calls and the focus is only read, so the caller
 * passes the last hit back as the next start.
 */
#include "shell/explorer/ExplorerSearch.h"

#include "platform/ui/TreeList.h"

#include <QLocale>

namespace {

// A backward walk over the whole tree has to begin at the deepest last descendant, so the loop
// keeps going down through last children. An empty tree gives nullptr.
TTreeListNode *LastNode(TTreeList *tree) {
  TTreeListNode *node = tree->Count() ? tree->Items(tree->Count() - 1) : nullptr;
  while (node && node->Count())
    node = node->GetLastChild();
  return node;
}

// The walk over a scope: the siblings of one parent, or the whole tree.
struct TScope {
  TTreeList *Tree;
  TTreeListNode *Parent; // nullptr: the whole tree
  TTreeListNode *First() const {
    if (Parent)
      return Parent->GetFirstChild();
    return Tree->Count() ? Tree->Items(0) : nullptr;
  }
  TTreeListNode *Last() const { return Parent ? Parent->GetLastChild() : LastNode(Tree); }
  TTreeListNode *Next(TTreeListNode *node) const {
    return Parent ? node->GetNextSibling() : node->GetNext();
  }
  TTreeListNode *Prev(TTreeListNode *node) const {
    return Parent ? node->GetPrevSibling() : node->GetPrev();
  }
};

} // namespace

int TExplorerSearch::HighlightPosition(const QString &caption, const QString &text) {
  // indexOf would find an empty text at position 0, so it is answered as no match first.
  if (text.isEmpty())
    return -1;
  return caption.indexOf(text, 0, Qt::CaseInsensitive);
}

TTreeListNode *TExplorerSearch::Find(TTreeList *tree, TTreeListNode *start, int direction,
                                     const QString &text, const TExplorerSearchOptions &options) {
  if (!tree || text.isEmpty())
    return nullptr;
  const QLocale locale;
  const QString needle = options.CaseSensitive ? text : locale.toUpper(text);
  auto matches = [&](const QString &caption) {
    const QString converted = options.CaseSensitive ? caption : locale.toUpper(caption);
    return options.StartWith ? converted.startsWith(needle) : converted.contains(needle);
  };
  if (!start)
    start = tree->FocusedNode();
  if (!start)
    start = direction == sdBackward ? LastNode(tree) : (tree->Count() ? tree->Items(0) : nullptr);
  if (!start)
    return nullptr;
  TTreeListNode *parent = start->Parent();
  // In a scope a null Parent means the whole tree. A top-level start node has no parent either, so
  // the tree's root stands in and the search stays among the top-level siblings.
  const TScope scope{tree, options.ByCategory ? (parent ? parent : tree->Root()) : nullptr};
  const bool backward = direction == sdBackward;
  bool wrapped = backward ? start == scope.Last() : start == scope.First();
  TTreeListNode *node = start;
  if (direction != sdFirst) {
    node = backward ? scope.Prev(start) : scope.Next(start);
    if (!node) {
      node = backward ? scope.Last() : scope.First();
      wrapped = true;
    }
  }
  while (true) {
    for (; node; node = backward ? scope.Prev(node) : scope.Next(node))
      if ((options.InCollapsed || node->IsVisible()) && matches(node->Text()))
        return node;
    if (wrapped)
      return nullptr;
    // The second pass runs over the scope from its end, and the flag stops a third one. Forward
    // from the third of five nodes the order is 4, 5, then 1 to 5.
    wrapped = true;
    node = backward ? scope.Last() : scope.First();
  }
}
