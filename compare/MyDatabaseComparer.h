#pragma once

// The MySQL and MariaDB side of the compare engine: the options, one compare
// item class per object kind (tables, views, procedures, functions,
// user-defined functions, triggers, events), the root item with the MySQL order of the
// synchronisation script, and the driver the compare wizard runs.
//
// A table pair is compared by its parts (the column clauses and their
// order, the keys, the foreign keys, the partitioning, and each table option
// under its own switch; the switches of the columns, indexes and foreign
// keys leave those parts' properties out) and changed by one ALTER TABLE
// that holds all of its clauses, so that a new AUTO_INCREMENT column and its
// key arrive together and no row is lost. Views, routines, triggers, events
// and user-defined functions are compared property by property, each under
// its own switch (a body in its normal form, the definer, the comment, ...),
// with the database's own name taken out, and are dropped and created again
// when they differ (a routine that differs only in its comment, SQL SECURITY
// or data access is changed by ALTER). The script never names a definer: the
// objects it makes belong to the account that runs it.
//
// Server accounts and object grants take part only when the caller switches
// them on (the user kind, piGrants of a kind): an option set as made here
// compares neither. The accounts compared are those holding privileges on
// one of the two databases; a surplus account loses its privileges on the
// changed database, and is dropped only when the caller asks for that
// (DropSurplusAccounts).

#include "compare/MyDBCompUsers.h"
#include "compare/engine/BaseDbComparer.h"
#include "metadata/ServObjMeta.h"

#include <QSet>

#include <array>
#include <memory>

class TMyDatabase;
class TMyTable;
class TMyHost;
class TMyGrant;

class TnewMyCompareOptions : public TdbcCompareOptions {
  Q_OBJECT
public:
  TnewMyCompareOptions();

  // Objects the model marked broken take part (false: left out).
  bool CompareBroken() const { return FCompareBroken; }
  void SetCompareBroken(bool value) { FCompareBroken = value; }
  // Table and column comments count up to CutDescriptionsLen characters.
  bool CutDescriptions() const { return FCutDescriptions; }
  void SetCutDescriptions(bool value) { FCutDescriptions = value; }
  int CutDescriptionsLen() const { return FCutDescriptionsLen; }
  void SetCutDescriptionsLen(int value) { FCutDescriptionsLen = value; }
  // The next AUTO_INCREMENT value of a table is left out of the comparison.
  bool DisableAutoincrement() const { return FDisableAutoincrement; }
  void SetDisableAutoincrement(bool value) { FDisableAutoincrement = value; }
  // An account only on the side being changed is dropped (false: it only
  // loses its privileges on the changed database).
  bool DropSurplusAccounts() const { return FDropSurplusAccounts; }
  void SetDropSurplusAccounts(bool value) { FDropSurplusAccounts = value; }

  void AddItems(TdbcObjectType kind, const QList<TdbcPropertyIndex> &properties,
                const QList<TdbcPropertyIndex> &readOnly = {}) override;
  bool IsObjectTypeEnabledByDefault(TdbcObjectType kind) const override;
  void Assign(TPersistent *source) override;
  // A file without the user kind's switch leaves accounts off.
  QStringList LoadFromIniFile(TCustomIniFile *ini, const QString &section) override;
  void SaveToIniFile(TCustomIniFile *ini, const QString &section) override;

private:
  bool FCompareBroken = false;
  bool FCutDescriptions = false;
  int FCutDescriptionsLen = 50;
  bool FDisableAutoincrement = true;
  bool FDropSurplusAccounts = false;
};

// The item collections of the MySQL kinds: broken objects are left out
// unless CompareBroken.
class TMyCompareItemsCollection : public TdbcCompareItemsCollection {
  Q_OBJECT
public:
  using TdbcCompareItemsCollection::TdbcCompareItemsCollection;
  bool IsObjectComparable(TMetaObject *object) override;
  bool NeedsObjectFilter() override;
  // Tables and views of two servers that keep the case of table names
  // (lower_case_table_names 0) pair only by the exact name.
  TMetaObject *FindCounterpart(TMetaObject *object, TMetaItemsCollection *collection,
                               const QString &schema) override;
  bool OnlyOwnCounterpart(TMetaItemsCollection *collection) override;

protected:
  TnewMyCompareOptions *MyOptions() const;
};

using TMyGrantList = QList<TMyGrant *>;

// Granted kinds (tables, views, routines): the grants of each account on the
// object, paired account by account, when piGrants of the kind is on.
class TMyGrantedItemsCollection : public TMyCompareItemsCollection {
  Q_OBJECT
public:
  using TMyCompareItemsCollection::TMyCompareItemsCollection;
  TdbcCompareItem *AddItem(TMetaObject *source, TMetaObject *target) override;
};

// Routines: one whose body the server does not show is never compared.
class TMyStoredItems : public TMyGrantedItemsCollection {
  Q_OBJECT
public:
  using TMyGrantedItemsCollection::TMyGrantedItemsCollection;
  bool IsObjectComparable(TMetaObject *object) override;
};

// The accounts, loaded by the root item before the comparison.
class TMyUserItemsCollection : public TMyCompareItemsCollection {
  Q_OBJECT
public:
  using TMyCompareItemsCollection::TMyCompareItemsCollection;
  void RefreshMetaCollection(TMetaItemsCollection *) override {}
  // By the account's full name.
  TMetaObject *FindCounterpart(TMetaObject *object, TMetaItemsCollection *collection,
                               const QString &schema) override;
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
  // The kind's own properties, compared by OwnProperty and never assigned
  // (the statements are written from both objects).
  virtual QList<TdbcPropertyIndex> OwnProperties() const { return {}; }
  // One of the kind's own properties of the object: the text shown and the
  // text compared; false when the object is not of the kind.
  virtual bool OwnProperty(TMetaObject *object, TdbcPropertyIndex property, QString &shown,
                           QString &compared) {
    (void)object, (void)property, (void)shown, (void)compared;
    return false;
  }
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
  // The name of the database the script of the direction changes.
  QString ChangedDatabaseName(TdbcDirection direction) const;
  TnewMyCompareOptions *MyOptions() const;
};

class TMyGrantedItem : public TMyCompareItem {
  Q_OBJECT
public:
  explicit TMyGrantedItem(TCollection *collection = nullptr) : TMyCompareItem(collection) {}
  // Position i of both lists belongs to one account; either may be nil.
  TMyGrantList &SourceGrants() { return FSourceGrants; }
  TMyGrantList &TargetGrants() { return FTargetGrants; }
  // The grant kind of the item's objects.
  virtual TMyDBObject GrantKind() const = 0;
  QString PropertyOperation(TdbcPropertyOperation operation, TMetaObject *source,
                            TMetaObject *target, TdbcPropertyIndex property) override;
  // REVOKE at the start of the script, GRANT at its end.
  void ItemCompared(TdbcDirection direction) override;
  // The statements of the direction, without writing them.
  QStringList GrantStatements(TdbcDirection direction, bool revokes);

private:
  bool GrantsEqual() const;
  TMyGrantList FSourceGrants, FTargetGrants;
};

class TMyTableItem : public TMyGrantedItem {
  Q_OBJECT
public:
  explicit TMyTableItem(TCollection *collection = nullptr) : TMyGrantedItem(collection) {}
  TMyDBObject GrantKind() const override { return mydboTable; }
  QString NormalDefinition(TMetaObject *object) override;
  QString CreateStatement(TMetaObject *object) override;
  QString DropStatement(TMetaObject *object) override;
  TdbcScriptPosition DropPosition() const override { return spNormal; }
  bool NeedRecreate(TdbcDirection) override { return false; }
  void AddAlterScript(TMetaObject *object, TdbcDirection direction) override;
  // The table's foreign keys to other tables go first, with the other
  // foreign-key drops: a table that a dropped table references may be
  // dropped before it.
  void AddDropScript(TMetaObject *object, TdbcDirection direction) override;
  void AddCopyCreateScript(TMetaItemsCollection *collection, TMetaObject *object,
                           const QString &schema, TdbcDirection direction) override;

  // The statements that turn the table "from" into the table "to": the
  // foreign keys to drop (run first), the one ALTER TABLE (a changed
  // partitioning taken away before it and given after it), the foreign keys
  // to add (run last).
  struct TChanges {
    QStringList DropForeignKeys, Alter, AddForeignKeys;
  };
  // Comments cut to cutLength characters (0: whole). The table and column
  // properties named off keep the values "from" has.
  static TChanges TableChanges(TMyTable *from, TMyTable *to, bool disableAutoincrement,
                               int cutLength = 0, const QSet<TdbcPropertyIndex> &tableOff = {},
                               const QSet<TdbcPropertyIndex> &columnsOff = {},
                               const QSet<TdbcPropertyIndex> &indexesOff = {},
                               const QSet<TdbcPropertyIndex> &foreignKeysOff = {});
  // The table options one at a time (the comment, ENGINE=..., ...), each with
  // its own switch; the rest of the table is its definition.
  QString PropertyOperation(TdbcPropertyOperation operation, TMetaObject *source,
                            TMetaObject *target, TdbcPropertyIndex property) override;

private:
  // The text of one table property as compared.
  QString PropertyText(TMyTable *table, TdbcPropertyIndex property);
};

class TMyViewItem : public TMyGrantedItem {
  Q_OBJECT
public:
  explicit TMyViewItem(TCollection *collection = nullptr) : TMyGrantedItem(collection) {}
  TMyDBObject GrantKind() const override { return mydboTable; }
  QString DropStatement(TMetaObject *object) override;
  QString NormalDefinition(TMetaObject *object) override;
  QString CreateStatement(TMetaObject *object) override;
  // The algorithm and the SQL SECURITY, each with its own switch.
  QString PropertyOperation(TdbcPropertyOperation operation, TMetaObject *source,
                            TMetaObject *target, TdbcPropertyIndex property) override;
  // The definer.
  QList<TdbcPropertyIndex> OwnProperties() const override { return {piDefiner}; }
  bool OwnProperty(TMetaObject *object, TdbcPropertyIndex property, QString &shown,
                   QString &compared) override;
};

// Routines: the body (piDefinition) compared in the normal form (layout does
// not count, comments and literals do), the parameters, the comment,
// DETERMINISTIC, SQL SECURITY and the data access each on its own. A change
// of only the comment, the security or the data access is an ALTER.
class TMyStoredItem : public TMyGrantedItem {
  Q_OBJECT
public:
  explicit TMyStoredItem(TCollection *collection = nullptr) : TMyGrantedItem(collection) {}
  QList<TdbcPropertyIndex> OwnProperties() const override {
    return {piComment, piParams, piDeterministic, piSecurity, piDefinition, piSQLDataAccess};
  }
  bool OwnProperty(TMetaObject *object, TdbcPropertyIndex property, QString &shown,
                   QString &compared) override;
  bool NeedRecreate(TdbcDirection direction) override;
  void AddAlterScript(TMetaObject *object, TdbcDirection direction) override;
  // "PROCEDURE" or "FUNCTION".
  virtual QString KindWord() const = 0;
};

// A procedure's definer counts; a function's does not.
class TMyProcedureItem : public TMyStoredItem {
  Q_OBJECT
public:
  explicit TMyProcedureItem(TCollection *collection = nullptr) : TMyStoredItem(collection) {}
  TMyDBObject GrantKind() const override { return mydboProcedure; }
  QString DropStatement(TMetaObject *object) override;
  QString KindWord() const override { return QStringLiteral("PROCEDURE"); }
  QList<TdbcPropertyIndex> OwnProperties() const override {
    return TMyStoredItem::OwnProperties() + QList<TdbcPropertyIndex>{piDefiner};
  }
  bool OwnProperty(TMetaObject *object, TdbcPropertyIndex property, QString &shown,
                   QString &compared) override;
};

// A function's return type counts besides.
class TMyFunctionItem : public TMyStoredItem {
  Q_OBJECT
public:
  explicit TMyFunctionItem(TCollection *collection = nullptr) : TMyStoredItem(collection) {}
  TMyDBObject GrantKind() const override { return mydboFunction; }
  QString DropStatement(TMetaObject *object) override;
  QString KindWord() const override { return QStringLiteral("FUNCTION"); }
  QList<TdbcPropertyIndex> OwnProperties() const override {
    return TMyStoredItem::OwnProperties() + QList<TdbcPropertyIndex>{piReturnType};
  }
  bool OwnProperty(TMetaObject *object, TdbcPropertyIndex property, QString &shown,
                   QString &compared) override;
};

// (The model's entry of the database's trigger list is TMyTriggerItem.)
// The body in its normal form, the event (with the table it is on), the
// timing and the definer.
class TMyTriggerCompareItem : public TMyCompareItem {
  Q_OBJECT
public:
  explicit TMyTriggerCompareItem(TCollection *collection = nullptr) : TMyCompareItem(collection) {}
  QString DropStatement(TMetaObject *object) override;
  QString NormalDefinition(TMetaObject *object) override;
  QString CreateStatement(TMetaObject *object) override;
  TdbcScriptPosition CreatePosition() const override { return spAfterAll; }
  QList<TdbcPropertyIndex> OwnProperties() const override {
    return {piBody, piEvent, piType, piDefiner};
  }
  bool OwnProperty(TMetaObject *object, TdbcPropertyIndex property, QString &shown,
                   QString &compared) override;
};

// The body in its normal form, the comment, the schedule's parts, the
// completion, the state and the definer.
class TMyEventItem : public TMyCompareItem {
  Q_OBJECT
public:
  explicit TMyEventItem(TCollection *collection = nullptr) : TMyCompareItem(collection) {}
  QString DropStatement(TMetaObject *object) override;
  QString NormalDefinition(TMetaObject *object) override;
  TdbcScriptPosition CreatePosition() const override { return spAfterAll; }
  QList<TdbcPropertyIndex> OwnProperties() const override {
    return {piComment,  piBody,      piLastExecuted, piEnds,      piStarts,  piIntervalValue,
            piInterval, piExecuteAt, piPreserve,     piEventType, piEnabled, piDefiner};
  }
  bool OwnProperty(TMetaObject *object, TdbcPropertyIndex property, QString &shown,
                   QString &compared) override;
};

// A user-defined function of the server's function table, compared by its
// return kind, library and aggregate flag; created before the routines and
// views that may call it.
class TMyUDFItem : public TMyCompareItem {
  Q_OBJECT
public:
  explicit TMyUDFItem(TCollection *collection = nullptr) : TMyCompareItem(collection) {}
  QString DropStatement(TMetaObject *object) override;
  QString CreateStatement(TMetaObject *object) override;
  TdbcScriptPosition DropPosition() const override { return spNormal; }
  QList<TdbcPropertyIndex> OwnProperties() const override {
    return {piReturns, piLibName, piAggregate};
  }
  bool OwnProperty(TMetaObject *object, TdbcPropertyIndex property, QString &shown,
                   QString &compared) override;
};

// One account (TMyDBCompUser): created first of all, changed through REVOKE
// at the start and GRANT at the end, dropped at the end only when the
// options ask for it.
class TMyUserItem : public TMyCompareItem {
  Q_OBJECT
public:
  explicit TMyUserItem(TCollection *collection = nullptr) : TMyCompareItem(collection) {}
  bool NeedRecreate(TdbcDirection) override { return false; }
  QString PropertyOperation(TdbcPropertyOperation operation, TMetaObject *source,
                            TMetaObject *target, TdbcPropertyIndex property) override;
  QString DropStatement(TMetaObject *object) override;
  void AddDropScript(TMetaObject *object, TdbcDirection direction) override;
  void AddAlterScript(TMetaObject *object, TdbcDirection direction) override;
  void AddCopyCreateScript(TMetaItemsCollection *collection, TMetaObject *object,
                           const QString &schema, TdbcDirection direction) override;
};

// The normal form of a trigger, routine or event body: the tokens joined by
// single blanks, so that line breaks, indentation and the amount of white
// space do not count; comments, literals and the case of words do.
QString MyBodyNormalForm(const QString &text);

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
  TMyDatabaseItem(TManagerDatabase *source, TManagerDatabase *target, TdbcCompareOptions *options);
  ~TMyDatabaseItem() override;
  void CreateSubCollections() override;
  // Loads the accounts (when the user kind or any grants are switched on),
  // then the collections.
  void Refresh(const TdbcLogEvent &log, const TdbcObjectTypeSet *kinds = nullptr) override;
  // The host of a side whose accounts were loaded; nil otherwise.
  TMyHost *AccountHost(TdbcWhose whose) const { return FHosts[whose]; }
  // The accounts of a side: the comparison database's own (TMyDBCompDatabase),
  // else a list of the item's.
  TMyDBCompUsers *Users(TdbcWhose whose) const { return FUsers[whose]; }
  std::unique_ptr<TdbcDepsCalculator> CreateDepsCalculator() override;
  void DoSortDependenciesByPositions(TdbcDirection direction, const TdbcSortedItems &items,
                                     TdbcDepsCalculator *calculator) override;
  // The triggers of one table, time and event run in the order they were
  // made. Where the script would leave the changed database another order
  // than the other one's, the kept triggers that already begin the wanted
  // order stay, and the ones after them are dropped and made again in that
  // order at the end of the script.
  void BeforeSortDependenciesByPositions(TdbcDirection direction,
                                         const TdbcSortedItems &items) override;
  void AfterSortDependenciesByPositions(TdbcDirection direction,
                                        const TdbcSortedItems &items) override;

private:
  // MariaDB's sequences are no kind of the comparison, but a table's column
  // may take its values from one, and a view, trigger, routine or event may
  // read one: a sequence that the statements of the tables call, or that
  // the other objects the script makes read, and the changed database lacks
  // is made first, as the other database has it, so that they run.
  void AddMissingSequences(TdbcDirection direction, const TdbcSortedItems &items);
  // A table or view the script makes under a name that the changed database
  // gives a sequence: the sequence is dropped first (the other database has
  // no sequence of that name), as a table of the changed database alone is.
  void DropSequencesInTheWay(TdbcDirection direction, const TdbcSortedItems &items);
  // The names of the sequences of the database the script changes.
  QSet<QString> ChangedSequences(TdbcDirection direction);
  bool AccountsWanted() const;
  void LoadAccounts();
  void FreeAccounts();
  std::array<std::unique_ptr<TServObjHost>, 2> FHostObjects;
  std::array<TMyHost *, 2> FHosts{{nullptr, nullptr}};
  std::array<std::unique_ptr<TMyDBCompUsers>, 2> FOwnUsers;
  std::array<TMyDBCompUsers *, 2> FUsers{{nullptr, nullptr}};
  // The trigger statements that end the script of each direction.
  std::array<QList<QPair<TdbcCompareItem *, QString>>, 2> FTriggerOrder;
};

class TMyComparerClassFactory : public TComparerClassFactory {
public:
  TdbcCompareItemClass MetaToDbcItemType(const QMetaObject *metaClass) const override;
  TdbcObjectType MetaToDbcObjectType(const QMetaObject *metaClass) const override;
};

class TMyDatabaseComparer : public TDatabaseComparer {
  Q_OBJECT
public:
  // The options every comparison starts from (copied into the fresh option
  // set of each run); as made, no accounts and no grants.
  TnewMyCompareOptions *Settings() { return &FSettings; }

protected:
  void CreateCompareItems() override;
  std::unique_ptr<TComparerClassFactory> CreateFactory() override;

private:
  TnewMyCompareOptions FSettings;
};
