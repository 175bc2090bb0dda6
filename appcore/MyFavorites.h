#pragma once

// The MySQL favorites store: besides the registry, favorite queries may live
// in the table "brnfavorites" of the favorite's own database, so that every
// user of that database sees them. The SQL text is kept as "hex:" and the
// UTF-16 LE bytes in hexadecimal, which survives any character set of the
// table or the session.

#include "appcore/BaseFavorites.h"

class TMyDatabase;

class TMyFavorites : public TBaseFavorites {
public:
  bool CreateFavoritesTable() override;
  bool FavoritesTableExists() override;
  void UpdateInDatabase(IExplorerTreeNode *node, const QString &path = QString()) override;
  void LoadFromDatabase(IExplorerTreeNode *node) override;
  void SaveToDatabase(IExplorerTreeNode *node) override;
  QString GetTableName() const override;
  void DeleteFromDatabase(IExplorerTreeNode *node) override;

  // The statement that creates the table.
  static QString CreateTableSql(const QString &table);

private:
  // Takes the database of the node's explorer object as FDatabase and
  // answers it when it is a connected MySQL database.
  TMyDatabase *CreateFavoritesQuery(IExplorerTreeNode *node);
  TMyDatabase *MyDatabase() const;
  bool EnsureTable();
  void Commit(TMyDatabase *db);
};
