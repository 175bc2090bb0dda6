#pragma once

// Keeps the favorite tabs of the open SQL editors and the stored queries in
// step with the favorite queries of the explorer: a favorite renamed, moved
// or deleted there renames, moves or closes the tabs showing it in every
// editor of its database, and its stored query follows. A tab renamed in an
// editor renames its favorite the same way. A favorite tab is known by its
// image, name and folder path only.

#include "appcore/BaseFavorites.h"

#include <QString>

class TEditorQueries;
class TEditorQuery;
class TManagerDatabase;
class TfmBaseSQLEditor;

class TFavoriteObserver : public IFavoriteObserver {
public:
  // The one observer of the process, listening to the server kind's
  // favorites store (installed again when the kind changed its store).
  static TFavoriteObserver &Instance();
  static void Install();

  // A change started by the observer or an editor is being applied: the
  // editors do not check their favorite tabs meanwhile.
  bool InProgress() const { return FInProgress; }

  // The query of owner's tab was renamed: its favorite node takes the name
  // (made unique among its siblings), and so do the tabs of the other
  // editors and the stored query. Answers the node, nullptr when none.
  IExplorerTreeNode *Change(TEditorQuery *query, TManagerDatabase *db, TfmBaseSQLEditor *owner);

  void Move(IExplorerTreeNode *node, const QString &newPath) override;
  void Change(IExplorerTreeNode *node, const QString &oldName, int oldIcon) override;
  void Delete(IExplorerTreeNode *node) override;

  // Marks a change in progress while it lives.
  class TInProgress {
  public:
    TInProgress() : FWas(Instance().FInProgress) { Instance().FInProgress = true; }
    ~TInProgress() { Instance().FInProgress = FWas; }
    TInProgress(const TInProgress &) = delete;
    TInProgress &operator=(const TInProgress &) = delete;

  private:
    bool FWas;
  };

private:
  // A favorite tab as it is found: database, image, name and folder path.
  struct TFavoriteKey {
    TManagerDatabase *Db;
    int Image;
    QString Name, Path;
  };
  template <typename OnTab, typename OnStored>
  static void Follow(const TFavoriteKey &key, OnTab onTab, OnStored onStored,
                     const TfmBaseSQLEditor *except = nullptr);

  bool FInProgress = false;
};
