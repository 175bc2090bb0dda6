#pragma once

// What the explorer keeps of its user tabs without a window: a node's path
// (captions and images from the top level down, the state images of
// databases and hosts folded into one) and the tabs stored under the
// explorer's key.

#include "explorer/BaseDBExplorerF.h"

#include <QList>
#include <QString>
#include <QStringList>

class TBaseServer;
class TTreeList;
class TTreeListNode;

// One stored tab.
struct TStoredTab {
  QList<TPathEntry> Path;
  QString Name;
  bool Hidden = false;
};

class TExplorerTabs {
public:
  // The image a path keeps: databases 1 and 330 as 0, hosts 121, 185 and 329 as 11.
  static int PathImage(int image);
  // The node's path from the top level down. With foldersAsEmpty an object
  // folder gives an empty text, and a sub-object folder the image of its
  // single objects.
  static QList<TPathEntry> BuildNodePath(TTreeListNode *node, bool foldersAsEmpty,
                                         TBaseServer *server);

  // The node or its ancestor on that level (0 the top level); none when
  // the node lies higher.
  static TTreeListNode *GetAncestorAtLevel(TTreeListNode *node, int level);
  // Two images stand for the same kind of node: the same base image, both
  // databases or both hosts, or a sub-object folder and an image whose
  // folder it is.
  static bool IsNodeOfSameKind(int image1, int image2, TBaseServer *server);
  // As above without the sub-object folder rule.
  static bool IsSameBaseKind(int image1, int image2);
  // The child of parent (the top level of its tree for the tree's root)
  // matching a path entry: the caption (any for an empty text) and the
  // kind; failing that a child with the entry's image when it is a folder
  // image.
  static TTreeListNode *FindChildForPath(TTreeListNode *parent, const QString &text, int image,
                                         TBaseServer *server);
  // Walks down from start along the captions and images of node's
  // ancestors (from level 1 with skipTopLevel); none when a step fails.
  static TTreeListNode *FindNodeAtSamePosition(TTreeListNode *start, TTreeListNode *node,
                                               bool skipTopLevel, TBaseServer *server);
  // The node of a tab tree that stands for the main-tree node lying below
  // the tab's root; none otherwise.
  static TTreeListNode *FindTabCopyBelow(TTreeListNode *rootNode, TTreeListNode *node,
                                         TTreeList *tabTree, TBaseServer *server);
  // Copies fromNode's children (and fromNode itself onto toNode when given)
  // into toNode, or onto the top level of toList for no toNode.
  static void CopyNode(TTreeList *toList, TTreeListNode *toNode, TTreeListNode *fromNode);
  // A recent entry "name [alias]" split; an entry without the bracket part
  // is all name.
  static void SplitNameAndBracketPart(const QString &entry, QString &name, QString &alias);

  // Writes the tabs in one transaction below key (the old ones replaced):
  // "Tab" n with "PathStr", "PathImgIdx", "Name" and "Hidden". A path whose
  // entries hold a line break (an object's name may) cannot be told apart
  // in "PathStr", one entry a line: it is also written as
  // "PathStrEncoded", each entry percent-encoded, and read from there.
  static void SaveTabs(const QString &key, const QList<TStoredTab> &tabs, int maxVisibleGroups);
  // The stored tabs in the order of their numbers; a tab whose values do
  // not fit together is left out. maxVisibleGroups is -1 when not stored.
  static QList<TStoredTab> LoadTabs(const QString &key, int &maxVisibleGroups);
};
