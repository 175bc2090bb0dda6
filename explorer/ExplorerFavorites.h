#pragma once

// The two user-kept branches below a database node of the explorer: the
// favorite queries (named SQL texts, kept by the server kind's favorites
// store in the registry or the database's own table) and the favorite
// objects (shortcuts to the database's objects in user folders, kept per
// database in the registry). This class makes, edits and names their nodes
// in the explorer's main tree and reads and writes the favorite objects;
// the explorer's actions ask the user and call it.

#include <QSet>
#include <QString>

#include <functional>

class TBaseFavorites;
class TExplorerObject;
class TManagerDatabase;
class TTreeListNode;
class TfmBaseDBExplorer;

// Images of the two branches.
enum : int {
  fvObjectsRoot = 29,  // the favorite objects of a database
  fvQueriesRoot = 186, // the favorite queries of a database
  fvFolder = 8,        // a user folder in either branch
  fvRegistryQuery = 187,
  fvDatabaseQuery = 224
};

class TExplorerFavorites {
public:
  // Links the favorites store and the global data module's favorite hooks
  // to the explorer while it lives.
  explicit TExplorerFavorites(TfmBaseDBExplorer *explorer);
  ~TExplorerFavorites();
  TExplorerFavorites(const TExplorerFavorites &) = delete;
  TExplorerFavorites &operator=(const TExplorerFavorites &) = delete;

  // --- names
  // The text itself when no child of the node has it as caption with that
  // image, else the first free "text_1", "text_2" ...
  static QString MakeUniqueChildText(TTreeListNode *node, const QString &text, int image);
  // The insertion order of favorites: folders first, then by caption.
  static bool FavoriteSortsAfter(TTreeListNode *node, const QString &text, bool isFolder);
  // A name from a template: "[num_for_dup]" becomes 1, 2, ... until isFree accepts it.
  static QString DefaultName(const QString &templ,
                             const std::function<bool(const QString &)> &isFree);
  // No child of the context has the candidate as caption (without regard to case).
  static bool IsFavoriteNameFree(TTreeListNode *context, const QString &candidate);
  // Whether a user folder of the branch (explorer category 29 or 187) can
  // be stored under that name; the reason is shown when not.
  static bool IsStorableFolderName(const QString &name, int category);
  // The name, else name1, name2 ... that no user folder of the parent has
  // (without regard to case).
  static QString UniqueFolderName(TTreeListNode *parent, const QString &name);

  // --- favorite queries
  // A favorite query node below the parent (the database's favorite queries
  // root when none is given); storage -1 registry, 0 database, 100 database
  // at once. With showForm the favorite editor decides (a default name
  // from the settings' template proposed); nullptr when nothing was made.
  TTreeListNode *CreateFavorite(TTreeListNode *parent, QString name, QString sql,
                                TManagerDatabase *db, int storage, bool showForm);
  // Changes name, text and storage (through the editor unless silent);
  // false when cancelled.
  bool EditFavorite(TTreeListNode *node, QString newName, QString newSql, int newStorage,
                    bool silent);
  // Appends the text on a new line to a favorite query's text.
  void AppendFavorite(TTreeListNode *target, const QString &sql);
  // A user folder below the root (the store's folders when it loads).
  TTreeListNode *CreateFolder(TTreeListNode *root, const QString &name);
  // Reads the database's favorite queries into its root.
  void LoadFavoriteQueries(TTreeListNode *root, TManagerDatabase *db);
  // Writes the registry favorites of the database's root; nothing while
  // they were never read whole (an empty tree must not replace them).
  void SaveRegistryFavorites(TManagerDatabase *db);
  // Removes a favorite query or folder: the store first (a row that cannot
  // be deleted keeps its node, the error raised), then the node and its
  // copies.
  void RemoveFavoriteQuery(TTreeListNode *node);

  // --- favorite objects
  // The whole branch in one transaction of the registry; a folder caption
  // holding "\" is refused before anything is written.
  static void SaveFavoriteObjects(TManagerDatabase *db, TTreeListNode *root);
  static void LoadFavoriteObjects(TManagerDatabase *db, TTreeListNode *root);
  static QString FavoriteObjectsKey(TManagerDatabase *db);
  // "{host\database - Kind: name}" for an object of a database.
  static QString ClipboardReference(const TExplorerObject *object);

  TBaseFavorites *Store() const;

private:
  // The store's nodes are made, found and announced by this explorer.
  void LinkStore(TBaseFavorites *store);

  TfmBaseDBExplorer *FExplorer;
  QSet<const TManagerDatabase *> FLoaded;
};
