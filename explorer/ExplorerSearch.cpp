/*
 * Finds tree nodes by their captions in two independent ways. TExplorerSearch::Find keeps no
 * state: it walks the nodes that TScope hands out and wraps once. TSearchTreeList works with the
 * shared settings from FindSearchInfo and remembers its last match, so that a repeated search can
 * go on inside the same caption. Its Search and FindNext differ only in where they start and what
 * they reset; both end in Run, which tests captions, asks the owner about each match and moves
 * focus and selection.
 */
#include "explorer/ExplorerSearch.h"

#include "editorcore/SearchEngine.h"
#include "editorcore/SearchTypes.h"
#include "explorer/BaseDBExplorerF.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/ui/TreeList.h"

#include <QLocale>

#include <memory>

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
  // With Parent set, the walk stays among its children and VisibleOnly has no effect, so Find
  // tests visibility itself.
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
    // A collapsed node's subtree is skipped by climbing to the nearest ancestor that has a next
    // sibling. With A collapsed over A1 and followed by B, the step from A gives B.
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
    // Mirror of Next: the node shown just above is the deepest last node below the previous
    // sibling, entering expanded nodes only, or else the parent.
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
  // indexOf would find an empty text at position 0, so it is ruled out first. The answer is
  // 0-based, unlike the positions TSearchTreeList keeps.
  if (text.isEmpty())
    return -1;
  return caption.indexOf(text, 0, Qt::CaseInsensitive);
}

TTreeListNode *TExplorerSearch::Find(TTreeList *tree, TTreeListNode *start, int direction,
                                     const QString &text, const TExplorerSearchOptions &options) {
  if (!tree || text.isEmpty())
    return nullptr;
  const QLocale locale;
  // Unless case matters, text and captions are both upper-cased by the same locale, so the two
  // sides must be changed together.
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
  // A top-level node has no parent, and a null Parent would mean the whole tree; the tree's root
  // node stands in to keep the search among the top-level nodes.
  const TScope scope{tree, options.ByCategory ? (parent ? parent : tree->Root()) : nullptr,
                     !options.InCollapsed};
  const bool backward = direction == sdBackward;
  // Once wrapped is true, no further pass follows the current one. With sdFirst from the scope's
  // first node, a single pass already sees every candidate.
  bool wrapped = backward ? start == scope.Last() : start == scope.First();
  TTreeListNode *node = start;
  if (direction != sdFirst) {
    node = backward ? scope.Prev(start) : scope.Next(start);
    // Nothing lies beyond the start, so the search jumps to the other end at once, and that jump
    // uses up the one wrap.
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
    // The second pass runs to the end of the scope rather than stopping at the start node. Some
    // nodes are tested twice, and the flag is what ends the loop.
    wrapped = true;
    node = backward ? scope.Last() : scope.First();
  }
}

// --- the tree finder ---------------------------------------------------------------

namespace {

// Whether the node or one of its ancestors is selected.
bool InSelection(TTreeListNode *node) {
  // A selected node stands for its whole subtree, so the ancestors are asked too.
  for (TTreeListNode *n = node; n; n = n->Parent())
    if (n->Selected())
      return true;
  return false;
}

// Folders of objects and the parts below sub-objects are no objects found.
bool CountsAsFound(int kind) {
  switch (kind) {
  case enkServerCategory:
  case enkCategory:
  case enkSchemaCategory:
  case enkSubItemCategory:
  case enkSubSubItem:
    return false;
  // Kinds not listed count as found, among them enkServer, which Run assumes when no OnNodeFound
  // is set.
  default:
    return true;
  }
}

// The first match (the last, backward) of the settings' text inside the
// caption's characters first .. last (1-based); false when there is none.
bool MatchCaption(const QString &caption, const TSearchInfo &info, int first, int last, int &pos,
                  int &length) {
  if (caption.isEmpty() || first > last)
    return false;
  std::unique_ptr<IStringMatcher> matcher;
  if (info.Has(soRegExpr)) {
    auto regex = std::make_unique<TRegExMatcher>();
    regex->Init(caption, info.TextToSearch, info.StringSearchOptions);
    regex->SetSearchText(caption);
    matcher = std::move(regex);
  } else {
    matcher = std::make_unique<TTunedBoyerMooreMatcher>();
    matcher->Init(caption, info.TextToSearch, info.StringSearchOptions);
  }
  // The matcher keeps the whole caption and only the range is narrowed, so MatchPos still refers
  // to the full caption.
  matcher->SetRange(first, last);
  // An empty match, as the expression x* can give, counts as none: with length 0, Run could not
  // move past it on the next call.
  if (!matcher->FindNext() || matcher->MatchLen() == 0)
    return false;
  pos = matcher->MatchPos();
  length = matcher->MatchLen();
  return true;
}

} // namespace

bool TSearchTreeList::Search() {
  TTreeListNode *focused = FTree ? FTree->FocusedNode() : nullptr;
  if (!focused)
    return false;
  // This is a reference to the shared settings: the proposed text and scope are written before the
  // form opens and remain there even if the user cancels.
  TSearchInfo &info = FindSearchInfo();
  info.TextToSearch = focused->Text();
  info.Scope = FTree->SelectedNodes().size() >= 2 ? ssSelectedText : ssGlobal;
  if (!OnShowSearchForm || !OnShowSearchForm(this) || info.TextToSearch.isEmpty())
    return false;
  // Forgetting the last match makes Run search the start node's whole caption, even when that node
  // was the last one found.
  FLastNode = nullptr;
  FResStart = FResLength = 0;
  TTreeListNode *start = focused;
  if (info.Origin == soEntireScope)
    start =
        info.Has(soDown) ? (FTree->Count() ? FTree->Items(0) : nullptr) : LastNode(FTree, false);
  return Run(start);
}

bool TSearchTreeList::FindNext() {
  TTreeListNode *focused = FTree ? FTree->FocusedNode() : nullptr;
  if (!focused || FindSearchInfo().TextToSearch.isEmpty())
    return false;
  // The stored pointer is only compared, never followed, as the node may be gone by now.
  if (focused != FLastNode) {
    FLastNode = nullptr;
    FResStart = FResLength = 0;
  }
  return Run(focused);
}

bool TSearchTreeList::Run(TTreeListNode *start) {
  const TSearchInfo &info = FindSearchInfo();
  const bool down = info.Has(soDown);
  for (TTreeListNode *node = start; node; node = down ? node->GetNext() : node->GetPrev()) {
    if (info.Scope == ssSelectedText && !InSelection(node))
      continue;
    const QString caption = node->Text();
    int first = 1;
    int last = int(caption.size());
    // Within the node of the last match the search goes on beside it.
    if (node == FLastNode && FResLength > 0) {
      // For "bc" in "abcabc", a match at 2 of length 2 lets the downward search go on from 4 and
      // find 5; going back from 5, the range ends at 4 and gives 2 again.
      if (down)
        first = FResStart + FResLength;
      else
        last = FResStart - 1;
    }
    int pos = 0;
    int length = 0;
    if (MatchCaption(caption, info, first, last, pos, length)) {
      // The owner is asked before anything in the tree changes. FFoundKind is set for rejected
      // matches too, and after a rejection the search goes on with the next node, not further
      // along this caption.
      FFoundKind = OnNodeFound ? OnNodeFound(this, node) : int(enkServer);
      if (!CountsAsFound(FFoundKind))
        continue;
      if (TTreeListNode *parent = node->Parent())
        parent->SetExpanded(true);
      // In the selected-nodes scope this selection handling is left out, because InSelection reads
      // the selection again on the next search.
      if (info.Scope == ssGlobal)
        FTree->ClearSelectionOfNodes();
      FTree->SetFocusedNode(node);
      if (info.Scope == ssGlobal)
        FTree->SelectNode(node, true);
      node->MakeVisible();
      if (FTree->isVisible() && FTree->focusPolicy() != Qt::NoFocus)
        FTree->setFocus();
      FLastNode = node;
      FResStart = pos;
      FResLength = length;
      return true;
    }
  }
  // The last match is kept on failure, so another FindNext from the same node resumes behind it
  // instead of starting over.
  ShowInfoMessage(
      GetMessageString(QStringLiteral("sObjNotFound"), QStringLiteral("Object not found!")));
  return false;
}
