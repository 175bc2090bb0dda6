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

// The tree finder of "Find Object..." and "Find Next Object": the owner's
// search form supplies the text and options, and the owner is told of every
// node found (its answer, the node's kind, is kept).
class TSearchTreeList {
public:
  explicit TSearchTreeList(TTreeList *tree) : FTree(tree) {}

  TTreeList *Tree() const { return FTree; }
  QString Text;
  bool CaseSensitive = false;
  bool Forward = true;
  bool FromStart = false; // from the first (last, backward) node, not the focused one

  // Asks for the text (false when the form was not confirmed), then focuses
  // the first match; false when nothing matched.
  bool Search();
  // The next match after the focused node, wrapping once; false without a
  // text or a match.
  bool FindNext();
  int FoundKind() const { return FFoundKind; }

  std::function<bool(TSearchTreeList *finder)> OnShowSearchForm;
  std::function<int(TSearchTreeList *finder, TTreeListNode *node)> OnNodeFound;

private:
  bool Find(TTreeListNode *start, int direction);

  TTreeList *FTree;
  int FFoundKind = -1;
};
