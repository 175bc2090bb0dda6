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

// Calls fn(editor, tab) for the first tab of every editor of the database
// that shows the favorite.
template <typename Fn>
void ForEachTab(TManagerDatabase *db, int image, const QString &name, const QString &path, Fn fn,
                const TfmBaseSQLEditor *except = nullptr) {
  for (TfmBaseSQLEditor *editor : TfmBaseSQLEditor::OpenEditors(db)) {
    if (editor == except)
      continue;
    const int tab = editor->FindFavoriteQueryTab(image, name, path);
    if (tab >= 0)
      fn(editor, tab);
  }
}

} // namespace

TFavoriteObserver &TFavoriteObserver::Instance() {
  static TFavoriteObserver observer;
  return observer;
}

void TFavoriteObserver::Install() {
  if (TBaseFavorites *store = Store(); store && store->Observer() != &Instance())
    store->SetObserver(&Instance());
}

template <typename Fn> void TFavoriteObserver::UpdateStored(TManagerDatabase *db, Fn fn) {
  TBaseSQLEditorOptions *options = SQLEditorOptions();
  if (!db || !options->SQLEditorKeepContents())
    return;
  TEditorQueries queries(db, options->SameQueriesForAllDb());
  try {
    queries.Restore();
    if (fn(queries))
      queries.Store(true, true);
  } catch (const Exception &) {
    // A store locked by another copy: the open windows store their own tabs.
  }
}

int TFavoriteObserver::FindStored(const TEditorQueries &queries, int image, const QString &name,
                                  const QString &path) {
  for (int i = 0; i < queries.Count(); ++i) {
    const TEditorQuery *q = queries.Items(i);
    if (q->ImageIndex() == image && q->RegName() == name && q->FavPath() == path)
      return i;
  }
  return -1;
}

IExplorerTreeNode *TFavoriteObserver::Change(TEditorQuery *query, TManagerDatabase *db,
                                             TfmBaseSQLEditor *owner) {
  TBaseFavorites *store = Store();
  if (!store || !query || !db)
    return nullptr;
  const TInProgress busy;
  const int image = query->ImageIndex();
  const QString path = query->FavPath();
  IExplorerTreeNode *node = store->FindFavoriteNode(db, query->RegName(), image, path);
  if (!node)
    return nullptr;
  const QString oldName = node->Text();
  if (store->Link().NodeDeleting)
    store->Link().NodeDeleting(node);
  const QString name = UniqueSiblingName(node, query->Name());
  query->Rename(name, name, true);
  node->SetText(name);
  if (TExplorerObject *eo = node->Data())
    eo->SetName(name);
  // The other tabs take the name as loaded too: they show the favorite, not
  // a change of their own.
  ForEachTab(
      db, image, oldName, path,
      [&](TfmBaseSQLEditor *editor, int tab) {
        editor->Queries()->Items(tab)->Rename(name, name, true);
        editor->RefreshTab(tab);
      },
      owner);
  UpdateStored(db, [&](TEditorQueries &queries) {
    const int i = FindStored(queries, image, oldName, path);
    if (i >= 0)
      queries.Items(i)->Rename(name, name, true);
    return i >= 0;
  });
  if (store->Link().NodeAdded)
    store->Link().NodeAdded(node);
  return node;
}

void TFavoriteObserver::Move(IExplorerTreeNode *node, const QString &newPath) {
  TExplorerObject *eo = node ? node->Data() : nullptr;
  if (!eo)
    return;
  const TInProgress busy;
  const QString oldPath = eo->ParentName();
  const int image = node->ImageIndex();
  const QString name = node->Text();
  ForEachTab(eo->Database(), image, name, oldPath, [&](TfmBaseSQLEditor *editor, int tab) {
    editor->Queries()->Items(tab)->SetFavPath(newPath);
  });
  UpdateStored(eo->Database(), [&](TEditorQueries &queries) {
    const int i = FindStored(queries, image, name, oldPath);
    if (i >= 0)
      queries.Items(i)->SetFavPath(newPath);
    return i >= 0;
  });
}

void TFavoriteObserver::Change(IExplorerTreeNode *node, const QString &oldName, int oldIcon) {
  if (FInProgress || !node)
    return;
  const TInProgress busy;
  TManagerDatabase *db = NodeDatabase(node);
  const QString path = TBaseFavorites::GetFolderPath(node);
  const QString name = node->Text();
  const int image = node->ImageIndex();
  auto apply = [&](TEditorQuery *q) {
    q->Rename(name, name, true);
    q->SetImageIndex(image);
  };
  ForEachTab(db, oldIcon, oldName, path, [&](TfmBaseSQLEditor *editor, int tab) {
    apply(editor->Queries()->Items(tab));
    editor->RefreshTab(tab);
  });
  UpdateStored(db, [&](TEditorQueries &queries) {
    const int i = FindStored(queries, oldIcon, oldName, path);
    if (i >= 0)
      apply(queries.Items(i));
    return i >= 0;
  });
}

void TFavoriteObserver::Delete(IExplorerTreeNode *node) {
  if (!node)
    return;
  const TInProgress busy;
  TManagerDatabase *db = NodeDatabase(node);
  const QString path = TBaseFavorites::GetFolderPath(node);
  const QString name = node->Text();
  const int image = node->ImageIndex();
  ForEachTab(db, image, name, path,
             [&](TfmBaseSQLEditor *editor, int tab) { editor->DeleteQuery(tab); });
  UpdateStored(db, [&](TEditorQueries &queries) {
    const int i = FindStored(queries, image, name, path);
    if (i >= 0)
      queries.Delete(i);
    return i >= 0;
  });
}
