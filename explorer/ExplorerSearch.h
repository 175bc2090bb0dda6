#pragma once

// The explorer's incremental search over the captions of a tree: the first
// match of the text from a node, forward or backward, wrapping once around
// its scope (the whole tree in display order, or the node's siblings).

#include <QString>

#include <functional>

class TTreeList;
class TTreeListNode;

// The explorer options that steer the search.
struct TExplorerSearchOptions {
  bool CaseSensitive = false;
  bool ByCategory = false; // only the start node's siblings
  bool StartWith = false;  // the caption starts with the text, else contains it
  bool InCollapsed = true; // nodes below collapsed ones are candidates too
};

// Search directions.
enum TExplorerSearchDirection { sdBackward = 0, sdFirst = 1, sdForward = 2 };

class TExplorerSearch {
public:
  // The matching node, or nullptr. Start: the given node, else the tree's
  // focused node, else its first (last, backward) node. With sdFirst the
  // start node itself is a candidate.
  static TTreeListNode *Find(TTreeList *tree, TTreeListNode *start, int direction,
                             const QString &text, const TExplorerSearchOptions &options);
  // Where the highlight of the text starts in the caption (always without
  // regard to case); -1 when it does not occur.
  static int HighlightPosition(const QString &caption, const QString &text);
};

// The tree finder of "Find Object..." and "Find Next Object": it searches
// the captions with the program's shared find settings (text, letter case,
// whole words, regular expression, direction, origin and scope), which the
// owner's search form lets the user change. A match counts when the owner,
// told of the node, answers a kind other than a category or a
// sub-sub-item; the search does not wrap, and says so when nothing is left.
class TSearchTreeList {
public:
  explicit TSearchTreeList(TTreeList *tree) : FTree(tree) {}

  TTreeList *Tree() const { return FTree; }

  // Proposes the focused node's caption, asks for the settings (false when
  // the form was not confirmed) and focuses the first counted match from
  // the focused node, or from the first (last, backward) node for the
  // entire scope; false when nothing matched.
  bool Search();
  // The next counted match after the last one; a node focused since then
  // is searched from its start. False without a focused node or a match.
  bool FindNext();
  int FoundKind() const { return FFoundKind; }

  std::function<bool(TSearchTreeList *finder)> OnShowSearchForm;
  std::function<int(TSearchTreeList *finder, TTreeListNode *node)> OnNodeFound;

private:
  bool Run(TTreeListNode *start);

  TTreeList *FTree;
  // The node of the last match and where it matched (1-based; 0 when none).
  TTreeListNode *FLastNode = nullptr;
  int FResStart = 0;
  int FResLength = 0;
  int FFoundKind = -1;
};
