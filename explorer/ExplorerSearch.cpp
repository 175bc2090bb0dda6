#include "explorer/ExplorerSearch.h"

#include "platform/ui/TreeList.h"

#include <QLocale>

namespace {

// The last node of the tree in display order; with visibleOnly the last one shown.
TTreeListNode *LastNode(TTreeList *tree, bool visibleOnly) {
  TTreeListNode *node = tree->Count() ? tree->Items(tree->Count() - 1) : nullptr;
  while (node && node->Count() && (!visibleOnly || node->Expanded()))
    node = node->GetLastChild();
  return node;
}

// The walk over a scope: the siblings of one parent, or the whole tree in
// display order (without the children of collapsed nodes when only shown
// nodes count, so that they cost nothing).
struct TScope {
  TTreeList *Tree;
  TTreeListNode *Parent; // nullptr: the whole tree
  bool VisibleOnly;
  TTreeListNode *First() const {
    if (Parent)
      return Parent->GetFirstChild();
    return Tree->Count() ? Tree->Items(0) : nullptr;
  }
  TTreeListNode *Last() const {
    return Parent ? Parent->GetLastChild() : LastNode(Tree, VisibleOnly);
  }
  TTreeListNode *Next(TTreeListNode *node) const {
    if (Parent)
      return node->GetNextSibling();
    if (!VisibleOnly || node->Expanded())
      return node->GetNext();
    for (TTreeListNode *n = node; n; n = n->Parent())
      if (TTreeListNode *next = n->GetNextSibling())
        return next;
    return nullptr;
  }
  TTreeListNode *Prev(TTreeListNode *node) const {
    if (Parent)
      return node->GetPrevSibling();
    if (!VisibleOnly)
      return node->GetPrev();
    TTreeListNode *prev = node->GetPrevSibling();
    if (!prev)
      return node->Parent();
    while (prev->Count() && prev->Expanded())
      prev = prev->GetLastChild();
    return prev;
  }
};

} // namespace

int TExplorerSearch::HighlightPosition(const QString &caption, const QString &text) {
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
    start = direction == sdBackward ? LastNode(tree, !options.InCollapsed)
                                    : (tree->Count() ? tree->Items(0) : nullptr);
  if (!start)
    return nullptr;
  TTreeListNode *parent = start->Parent();
  const TScope scope{tree, options.ByCategory ? (parent ? parent : tree->Root()) : nullptr,
                     !options.InCollapsed};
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
    wrapped = true;
    node = backward ? scope.Last() : scope.First();
  }
}

// --- the tree finder ---------------------------------------------------------------

bool TSearchTreeList::Search() {
  if (!FTree || (OnShowSearchForm && !OnShowSearchForm(this)) || Text.isEmpty())
    return false;
  // From the start: forward the first node itself is a candidate, backward
  // the walk wraps to the last one. From the focused node it moves on.
  TTreeListNode *focused = FTree->FocusedNode();
  if (FromStart || !focused) {
    TTreeListNode *first = FTree->Count() ? FTree->Items(0) : nullptr;
    return Find(first, Forward ? sdFirst : sdBackward);
  }
  return Find(focused, Forward ? sdForward : sdBackward);
}

bool TSearchTreeList::FindNext() {
  if (!FTree || Text.isEmpty())
    return false;
  return Find(FTree->FocusedNode(), Forward ? sdForward : sdBackward);
}

bool TSearchTreeList::Find(TTreeListNode *start, int direction) {
  TExplorerSearchOptions options;
  options.CaseSensitive = CaseSensitive;
  TTreeListNode *found = TExplorerSearch::Find(FTree, start, direction, Text, options);
  if (!found)
    return false;
  FTree->ClearSelectionOfNodes();
  FTree->SetFocusedNode(found);
  FTree->SelectNode(found, true);
  found->MakeVisible();
  FFoundKind = OnNodeFound ? OnNodeFound(this, found) : -1;
  return true;
}
