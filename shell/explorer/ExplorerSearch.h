#pragma once

// The explorer's incremental search over the captions of a tree: the first
// match of the text from a node, forward or backward, wrapping once around
// its scope (the whole tree in display order, or the node's siblings).

#include <QString>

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
