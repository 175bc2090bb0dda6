#pragma once

// The MySQL and MariaDB side of the compare engine: the options, one compare
// item class per object kind (tables, views, procedures, functions,
// triggers, events), the root item with the MySQL order of the
// synchronisation script, and the driver the compare wizard runs.
//
// A table pair is compared by its parts (the column clauses and their
// order, the keys, the foreign keys, the table options) and changed by one
// ALTER TABLE that holds all of its clauses, so that a new AUTO_INCREMENT
// column and its key arrive together and no row is lost. Views, routines,
// triggers and events are compared by their definitions with the definer
// and the database's own name taken out, and are dropped and created again
// when they differ. Accounts and grants are not compared.

#include "compare/engine/BaseDbComparer.h"

class TMyDatabase;
class TMyTable;

class TnewMyCompareOptions : public TdbcCompareOptions {
  Q_OBJECT
public:
  TnewMyCompareOptions();

  // The next AUTO_INCREMENT value of a table is left out of the comparison.
  bool DisableAutoincrement() const { return FDisableAutoincrement; }
  void SetDisableAutoincrement(bool value) { FDisableAutoincrement = value; }

private:
  bool FDisableAutoincrement = true;
};

// The base of the MySQL items: the definition compared as normalised text
// (piDefinition), the statements written from the objects themselves.
class TMyCompareItem : public TdbcCompareItem {
  Q_OBJECT
public:
  explicit TMyCompareItem(TCollection *collection = nullptr) : TdbcCompareItem(collection) {}
  bool IsSubCollectionsHolder() const override { return false; }
  QString PropertyOperation(TdbcPropertyOperation operation, TMetaObject *source,
                            TMetaObject *target, TdbcPropertyIndex property) override;
  void AddDropScript(TMetaObject *object, TdbcDirection direction) override;
  void AddCopyCreateScript(TMetaItemsCollection *collection, TMetaObject *object,
                           const QString &schema, TdbcDirection direction) override;
  bool NeedRecreate(TdbcDirection) override { return true; }

  // The object's definition as compared: no definer, no name of its own
  // database, no trailing blanks.
  virtual QString NormalDefinition(TMetaObject *object);
  // The CREATE statement for the other database.
  virtual QString CreateStatement(TMetaObject *object);
  // "DROP <kind> IF EXISTS `name`;"
  virtual QString DropStatement(TMetaObject *object) = 0;
  // Where the drop and the create go in the script.
  virtual TdbcScriptPosition DropPosition() const { return spBeforeAll; }
  virtual TdbcScriptPosition CreatePosition() const { return spNormal; }

protected:
  // The name of the database the object belongs to.
  static QString DatabaseNameOf(TMetaObject *object);
};

class TMyTableItem : public TMyCompareItem {
  Q_OBJECT
public:
  explicit TMyTableItem(TCollection *collection = nullptr) : TMyCompareItem(collection) {}
  QString NormalDefinition(TMetaObject *object) override;
  QString CreateStatement(TMetaObject *object) override;
  QString DropStatement(TMetaObject *object) override;
  TdbcScriptPosition DropPosition() const override { return spNormal; }
  bool NeedRecreate(TdbcDirection) override { return false; }
  void AddAlterScript(TMetaObject *object, TdbcDirection direction) override;
  void AddCopyCreateScript(TMetaItemsCollection *collection, TMetaObject *object,
                           const QString &schema, TdbcDirection direction) override;

  // The statements that turn the table "from" into the table "to": the
  // foreign keys to drop (run first), the one ALTER TABLE, the foreign keys
  // to add (run last).
  struct TChanges {
    QStringList DropForeignKeys, Alter, AddForeignKeys;
  };
  static TChanges TableChanges(TMyTable *from, TMyTable *to, bool disableAutoincrement);
};

class TMyViewItem : public TMyCompareItem {
  Q_OBJECT
public:
  explicit TMyViewItem(TCollection *collection = nullptr) : TMyCompareItem(collection) {}
  QString DropStatement(TMetaObject *object) override;
  QString NormalDefinition(TMetaObject *object) override;
  QString CreateStatement(TMetaObject *object) override;
};

class TMyProcedureItem : public TMyCompareItem {
  Q_OBJECT
public:
  explicit TMyProcedureItem(TCollection *collection = nullptr) : TMyCompareItem(collection) {}
  QString DropStatement(TMetaObject *object) override;
};

class TMyFunctionItem : public TMyCompareItem {
  Q_OBJECT
public:
  explicit TMyFunctionItem(TCollection *collection = nullptr) : TMyCompareItem(collection) {}
  QString DropStatement(TMetaObject *object) override;
};

// (The model's entry of the database's trigger list is TMyTriggerItem.)
class TMyTriggerCompareItem : public TMyCompareItem {
  Q_OBJECT
public:
  explicit TMyTriggerCompareItem(TCollection *collection = nullptr) : TMyCompareItem(collection) {}
  QString DropStatement(TMetaObject *object) override;
  QString NormalDefinition(TMetaObject *object) override;
  QString CreateStatement(TMetaObject *object) override;
  TdbcScriptPosition CreatePosition() const override { return spAfterAll; }
};

class TMyEventItem : public TMyCompareItem {
  Q_OBJECT
public:
  explicit TMyEventItem(TCollection *collection = nullptr) : TMyCompareItem(collection) {}
  QString DropStatement(TMetaObject *object) override;
  TdbcScriptPosition CreatePosition() const override { return spAfterAll; }
};

class TMyDepsCalculator : public TdbcDepsCalculator {
public:
  using TdbcDepsCalculator::TdbcDepsCalculator;
};

// The root item of two MySQL databases. Its order of the ordinary
// statements: tables dropped, created and changed; procedures and
// functions; views, each after the new views it reads. Drops of views,
// routines, triggers, events and foreign keys come before everything, new
// foreign keys, triggers and events after everything.
class TMyDatabaseItem : public TdbcDatabaseItem {
  Q_OBJECT
public:
  TMyDatabaseItem(TManagerDatabase *source, TManagerDatabase *target, TdbcCompareOptions *options)
      : TdbcDatabaseItem(source, target, options) {}
  void CreateSubCollections() override;
  std::unique_ptr<TdbcDepsCalculator> CreateDepsCalculator() override;
  void DoSortDependenciesByPositions(TdbcDirection direction, const TdbcSortedItems &items,
                                     TdbcDepsCalculator *calculator) override;
};

class TMyComparerClassFactory : public TComparerClassFactory {
public:
  TdbcCompareItemClass MetaToDbcItemType(const QMetaObject *metaClass) const override;
  TdbcObjectType MetaToDbcObjectType(const QMetaObject *metaClass) const override;
};

class TMyDatabaseComparer : public TDatabaseComparer {
  Q_OBJECT
protected:
  void CreateCompareItems() override;
  std::unique_ptr<TComparerClassFactory> CreateFactory() override;
};
