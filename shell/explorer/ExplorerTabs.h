#pragma once

// What the explorer keeps of its user tabs without a window: a node's path
// (captions and images from the top level down, the state images of
// databases and hosts folded into one) and the tabs stored under the
// explorer's key.

#include "shell/explorer/BaseDBExplorerF.h"

#include <QList>
#include <QString>
#include <QStringList>

class TBaseServer;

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

  // Writes the tabs in one transaction below key (the old ones replaced):
  // "Tab" n with "PathStr", "PathImgIdx", "Name" and "Hidden".
  static void SaveTabs(const QString &key, const QList<TStoredTab> &tabs, int maxVisibleGroups);
  // The stored tabs in the order of their numbers; a tab whose values do
  // not fit together is left out. maxVisibleGroups is -1 when not stored.
  static QList<TStoredTab> LoadTabs(const QString &key, int &maxVisibleGroups);
};
