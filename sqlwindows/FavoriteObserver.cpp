/*
 * Carries one change to a favorite over to the editor tabs and stored queries that show it.
 * Install hooks the single observer into the favorites store. Each rename, move or delete handler
 * then builds a key from the database, image, name and folder path the favorite had before the
 * change. Follow uses that key to find the tabs and the stored query and runs one callback on
 * each. The key must hold the old values, because tabs and stored queries are still filed under
 * them. A TInProgress guard is held meanwhile.
 */
#include "sqlwindows/FavoriteObserver.h"

#include "appcore/BaseServer.h"
#include "appcore/ExplorerTreeNode.h"
#include "appcore/ToolOptions.h"
#include "sqlwindows/BaseSQLEditorF.h"
#include "sqlwindows/EditorQuery.h"

namespace {

TBaseFavorites *Store() {
  TBaseServer *server = GetServerKind();
  return server ? server->Favorite() : nullptr;
}

TManagerDatabase *NodeDatabase(const IExplorerTreeNode *node) {
  return node && node->Data() ? node->Data()->Database() : nullptr;
}

// The name, else "name_1", "name_2" ... that no other favorite of that
// image beside the node has.
QString UniqueSiblingName(const IExplorerTreeNode *node, const QString &name) {
  // Names clash only between siblings of the same image, compared case-sensitively. With "Q" and
  // "Q_1" taken beside the node, "Q" becomes "Q_2". A node without a parent keeps the name as
  // given.
  const IExplorerTreeNode *parent = node->Parent();
  auto taken = [&](const QString &candidate) {
    if (!parent)
      return false;
    for (int i = 0; i < parent->Count(); ++i) {
      const IExplorerTreeNode *sibling = parent->Items(i);
      if (sibling != node && sibling->ImageIndex() == node->ImageIndex() &&
          sibling->Text() == candidate)
        return true;
    }
    return false;
  };
  QString candidate = name;
  for (int n = 1; taken(candidate); ++n)
    candidate = name + QLatin1Char('_') + QString::number(n);
  return candidate;
}

} // namespace

TFavoriteObserver &TFavoriteObserver::Instance() {
  static TFavoriteObserver observer;
  return observer;
}

void TFavoriteObserver::Install() {
  // Comparing first makes repeated calls harmless, and without a server kind or store nothing
  // happens.
  if (TBaseFavorites *store = Store(); store && store->Observer() != &Instance())
    store->SetObserver(&Instance());
}

// The first tab showing the favorite in every editor of its database (but
// except), then the first such stored query, stored again when found.
template <typename OnTab, typename OnStored>
void TFavoriteObserver::Follow(const TFavoriteKey &key, OnTab onTab, OnStored onStored,
                               const TfmBaseSQLEditor *except) {
  // The editor given as except is passed over because its own query already has the new name.
  for (TfmBaseSQLEditor *editor : TfmBaseSQLEditor::OpenEditors(key.Db)) {
    const int tab =
        editor == except ? -1 : editor->FindFavoriteQueryTab(key.Image, key.Name, key.Path);
    if (tab >= 0)
      onTab(editor, tab);
  }
  TBaseSQLEditorOptions *options = SQLEditorOptions();
  // Open tabs are followed in any case, but stored queries only with a database and the option to
  // keep editor contents.
  if (!key.Db || !options->SQLEditorKeepContents())
    return;
  TEditorQueries queries(key.Db, options->SameQueriesForAllDb());
  try {
    queries.Restore();
    for (int i = 0; i < queries.Count(); ++i) {
      const TEditorQuery *q = queries.Items(i);
      if (q->ImageIndex() == key.Image && q->RegName() == key.Name && q->FavPath() == key.Path) {
        onStored(queries, i);
        // The loop must end here: the callback may have deleted item i, so the index no longer
        // points at the same query.
        queries.Store(true, true);
        return;
      }
    }
  } catch (const Exception &) {
    // A store locked by another copy: the open windows store their own tabs.
  }
}

// Works from the tab towards the explorer: RegName still finds the node under its old name, while
// Name holds the new one.
IExplorerTreeNode *TFavoriteObserver::Change(TEditorQuery *query, TManagerDatabase *db,
                                             TfmBaseSQLEditor *owner) {
  TBaseFavorites *store = Store();
  if (!store || !query || !db)
    return nullptr;
  const TInProgress busy;
  IExplorerTreeNode *node =
      store->FindFavoriteNode(db, query->RegName(), query->ImageIndex(), query->FavPath());
  if (!node)
    return nullptr;
  // Taken before SetText below, since the other tabs and the stored query are still found by the
  // old text.
  const TFavoriteKey old{db, query->ImageIndex(), node->Text(), query->FavPath()};
  // The node is announced as leaving under its old name and as added again under the new one, so
  // both calls must enclose the rename.
  if (store->Link().NodeDeleting)
    store->Link().NodeDeleting(node);
  const QString name = UniqueSiblingName(node, query->Name());
  query->Rename(name, name, true);
  node->SetText(name);
  if (TExplorerObject *eo = node->Data())
    eo->SetName(name);
  // The other tabs take the name as loaded too: they show the favorite, not
  // a change of their own.
  Follow(
      old,
      [&](TfmBaseSQLEditor *editor, int tab) {
        editor->Queries()->Items(tab)->Rename(name, name, true);
        editor->RefreshTab(tab);
      },
      [&](TEditorQueries &queries, int i) { queries.Items(i)->Rename(name, name, true); }, owner);
  if (store->Link().NodeAdded)
    store->Link().NodeAdded(node);
  return node;
}

void TFavoriteObserver::Move(IExplorerTreeNode *node, const QString &newPath) {
  TExplorerObject *eo = node ? node->Data() : nullptr;
  if (!eo)
    return;
  const TInProgress busy;
  // The old path is still the one its explorer object keeps.
  Follow(
      {eo->Database(), node->ImageIndex(), node->Text(), eo->ParentName()},
      [&](TfmBaseSQLEditor *editor, int tab) {
        editor->Queries()->Items(tab)->SetFavPath(newPath);
      },
      [&](TEditorQueries &queries, int i) { queries.Items(i)->SetFavPath(newPath); });
}

// Comes from the explorer, where the node already has its new text and image, so the old ones are
// passed in to build the key. The FInProgress test drops calls that arrive while another change is
// being applied.
void TFavoriteObserver::Change(IExplorerTreeNode *node, const QString &oldName, int oldIcon) {
  if (FInProgress || !node)
    return;
  const TInProgress busy;
  const QString name = node->Text();
  const int image = node->ImageIndex();
  auto apply = [&](TEditorQuery *q) {
    q->Rename(name, name, true);
    q->SetImageIndex(image);
  };
  Follow(
      {NodeDatabase(node), oldIcon, oldName, TBaseFavorites::GetFolderPath(node)},
      [&](TfmBaseSQLEditor *editor, int tab) {
        apply(editor->Queries()->Items(tab));
        editor->RefreshTab(tab);
        // A tab that shows the favorite as it was shows its new text.
        if (node->Data())
          editor->FavoriteTextChanged(tab, node->Data()->FavBody());
      },
      [&](TEditorQueries &queries, int i) { apply(queries.Items(i)); });
}

// Must run while the node still has its text, image and place in the tree, as the key is read from
// them.
void TFavoriteObserver::Delete(IExplorerTreeNode *node) {
  if (!node)
    return;
  const TInProgress busy;
  Follow(
      {NodeDatabase(node), node->ImageIndex(), node->Text(), TBaseFavorites::GetFolderPath(node)},
      [](TfmBaseSQLEditor *editor, int tab) { editor->DeleteQuery(tab); },
      [](TEditorQueries &queries, int i) { queries.Delete(i); });
}
