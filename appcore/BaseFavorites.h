#pragma once

// The favorite queries of the registered databases: named SQL texts kept in
// a folder tree below a database's "Favorite Queries" node of the explorer,
// each either in the user's registry or in a table of the database itself.
// The store reads and writes both places and keeps the explorer's favorite
// nodes, their folder paths and the editor tabs that show them in step.
//
// It works on the explorer's tree through IExplorerTreeNode and asks the
// explorer (TFavoritesExplorerLink) to make and announce nodes; without a
// link it makes plain nodes itself. The editor windows follow through an
// IFavoriteObserver.

#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class IExplorerTreeNode;
class TExplorerObject;
class TManagerDatabase;

// A favorite that cannot be stored as it is.
class EFavoritesError : public Exception {
public:
  using Exception::Exception;
};

// Node images of the favorites branch.
enum : int {
  fiFolder = 8,     // a user folder
  fiRoot = 186,     // the favorite queries folder of a database
  fiRegistry = 187, // a favorite kept in the registry
  fiDatabase = 224  // a favorite kept in the database's table
};

// Storage numbers of a favorite (else the row id in the table).
enum : int {
  fsRegistry = -1,
  fsDatabaseNew = 100 // create: write it to the table at once
};

// What the store needs of the explorer. Every member may be empty.
struct TFavoritesExplorerLink {
  // Makes a favorite node below the folder (name made unique, sorted in);
  // nullptr when none was made.
  std::function<IExplorerTreeNode *(IExplorerTreeNode *folder, const QString &name,
                                    const QString &sql, TManagerDatabase *db, int storage)>
      CreateFavorite;
  // Makes a user folder below the parent.
  std::function<IExplorerTreeNode *(IExplorerTreeNode *parent, const QString &name)> CreateFolder;
  // The node of the database in the explorer's main tree.
  std::function<IExplorerTreeNode *(TManagerDatabase *db)> DatabaseNode;
  // The node was added, changed, or is about to be deleted: its copies in
  // the other trees follow.
  std::function<void(IExplorerTreeNode *node)> NodeAdded;
  std::function<void(IExplorerTreeNode *node)> NodeChanged;
  std::function<void(IExplorerTreeNode *node)> NodeDeleting;
  // The program's error box.
  std::function<void(const QString &text)> ShowError;
};

// The open editor windows of a database follow the favorites through this:
// a favorite tab is known by its image, name and folder path.
class IFavoriteObserver {
public:
  virtual ~IFavoriteObserver();
  // The favorite gets NewPath; its old path is still the explorer object's ParentName.
  virtual void Move(IExplorerTreeNode *node, const QString &newPath) = 0;
  // The favorite's name or image changed (the node holds the new ones).
  virtual void Change(IExplorerTreeNode *node, const QString &oldName, int oldIcon) = 0;
  virtual void Delete(IExplorerTreeNode *node) = 0;
};

class TBaseFavorites {
public:
  TBaseFavorites();
  virtual ~TBaseFavorites();
  TBaseFavorites(const TBaseFavorites &) = delete;
  TBaseFavorites &operator=(const TBaseFavorites &) = delete;

  // The folder path delimiter.
  static QString Delemiter() { return QStringLiteral(")#("); }

  TFavoritesExplorerLink &Link() { return FLink; }
  // The observer (not owned); nullptr when no editor listens.
  IFavoriteObserver *Observer() const { return FObserver; }
  void SetObserver(IFavoriteObserver *observer) { FObserver = observer; }

  TManagerDatabase *Database() const { return FDatabase; }
  IExplorerTreeNode *Root() const { return FRoot; }

  // --- the database side, in slot order
  virtual bool CreateFavoritesTable();
  virtual bool FavoritesTableExists();
  // Rewrites the favorite's row; Path empty: its folder path now.
  virtual void UpdateInDatabase(IExplorerTreeNode *node, const QString &path = QString());
  virtual void LoadFromDatabase(IExplorerTreeNode *node);
  virtual void SaveToDatabase(IExplorerTreeNode *node);
  // The table the store keeps in a database; empty when it keeps none.
  virtual QString GetTableName() const;
  // Raises when the row cannot be deleted (the caller keeps the node).
  virtual void DeleteFromDatabase(IExplorerTreeNode *node);
  QString TableName() const { return GetTableName(); }

  // --- the tree
  // The registry favorites, then the table's, below root.
  void Load(IExplorerTreeNode *root, TManagerDatabase *db);
  // Loaded favorites are saved to the registry first, then loaded afresh.
  void Refresh(IExplorerTreeNode *root, TManagerDatabase *db);
  // Writes the folders and registry favorites below root in one
  // transaction; a folder name holding "\" is refused before anything is
  // written (EFavoritesError).
  void SaveFavoriteToRegistry(IExplorerTreeNode *root, TManagerDatabase *db);

  static bool IsFolder(const IExplorerTreeNode *node);
  // A folder is one registry key: a name holding "\" raises EFavoritesError.
  static void CheckFolderName(const QString &name);
  // A folder of queries is also a step of the path the table keeps: a name
  // holding the delimiter raises EFavoritesError as well.
  static void CheckQueryFolderName(const QString &name);
  static bool IsMultiSelect(const IExplorerTreeNode *) { return false; }
  // ")#(" for the root, ")#(A)#(" for folder A below it, ")#(A)#(B)#(" ...: the
  // folders from the root to the node's folder (the node itself when it is
  // a folder, else its parent).
  static QString GetFolderPath(const IExplorerTreeNode *node);
  QString GetPathEx(const IExplorerTreeNode *node) const { return GetFolderPath(node); }
  // The folder of the path below root, missing folders created.
  IExplorerTreeNode *SetPahtEx(IExplorerTreeNode *root, const QString &path);
  // The folder of the path below root, or nullptr.
  static IExplorerTreeNode *SetPahtNoRecreate(IExplorerTreeNode *root, const QString &path);
  IExplorerTreeNode *GetFavoriteRootNode(TManagerDatabase *db) const;
  // The favorite of that name in the folder of the path; any image when image < 0.
  static IExplorerTreeNode *GetFavoriteNodeEx(IExplorerTreeNode *root, const QString &regName,
                                              int image, const QString &path);
  IExplorerTreeNode *FindFavoriteNode(TManagerDatabase *db, const QString &name, int image,
                                      const QString &path) const;

  // Every favorite at or below the node leaves the observer's tabs and the
  // table. A failing row raises, and the favorites handled so far stay gone.
  void Delete(IExplorerTreeNode *node);
  // After the explorer moved the node into target: its favorites take their
  // new paths (observer, table, explorer object).
  void Move(IExplorerTreeNode *dragged, IExplorerTreeNode *target);
  // After the explorer edited the node.
  void Change(IExplorerTreeNode *node, const QString &oldName, bool sqlChanged, int oldIcon);
  // After an editor renamed the favorite's node from its tab.
  void QueryRenamed(IExplorerTreeNode *node);

  // "hex:" and four upper-case hexadecimal digits per UTF-16 code unit, the
  // bytes in little-endian order; the reverse takes a value without the
  // prefix as plain text.
  static QString TextToHex(const QString &text);
  static QString HexToText(const QString &value);
  // The registry's binary favorite: UTF-16 LE without terminator.
  static QByteArray TextToRegBinary(const QString &text);
  static QString RegBinaryToText(const QByteArray &data);

  // The registry key of the favorites of a database ("...\Favorites2\<alias>").
  static QString RegistryKey(TManagerDatabase *db, bool oldFormat = false);

  // A favorite node as the explorer would make it (through the link when set).
  IExplorerTreeNode *AddFavorite(IExplorerTreeNode *folder, const QString &name, const QString &sql,
                                 TManagerDatabase *db, int storage);

protected:
  IExplorerTreeNode *AddFolder(IExplorerTreeNode *parent, const QString &name);
  void Notify(const std::function<void(IExplorerTreeNode *)> &hook, IExplorerTreeNode *node) const;
  void ReportError(const QString &text) const;
  // Calls fn for every favorite at or below the node.
  static void ForEachFavorite(IExplorerTreeNode *node,
                              const std::function<void(IExplorerTreeNode *)> &fn);
  // The favorites root above the node (the node itself when it is one).
  static IExplorerTreeNode *RootAbove(IExplorerTreeNode *node);

  TManagerDatabase *FDatabase = nullptr;
  IExplorerTreeNode *FRoot = nullptr;

private:
  void LoadFromRegistry(IExplorerTreeNode *root, TManagerDatabase *db);
  void UpdatePathsBelow(IExplorerTreeNode *node);

  TFavoritesExplorerLink FLink;
  IFavoriteObserver *FObserver = nullptr;
};
