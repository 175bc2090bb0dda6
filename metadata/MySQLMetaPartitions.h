#pragma once

// The MySQL and MariaDB metadata model: the partitions of a table, and the
// database-wide lists of table parts (the triggers of all tables).

#include "metadata/MySQLMetaObjects.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// ---------------------------------------------------------------------------
// Partitions of a table

enum TMyPartitionType { mptNoPartition, mptRange, mptList, mptHash, mptLinearHash, mptKey };

// True for RANGE and LIST: their partitions carry values.
bool IsRangeOrListPartitionType(TMyPartitionType type);
// "RANGE", "LIST", "HASH", "LINEAR HASH", "KEY"; empty for no partitioning.
QString GetPartitionTypeAsString(TMyPartitionType type);
// The method as the server names it ("RANGE COLUMNS", "LINEAR KEY" count as
// their kind); mptNoPartition for an empty or unknown text.
TMyPartitionType GetPartitionTypeByString(const QString &method);

class TMyPartitions;

// One partition: its name, its value (the RANGE bound as written inside
// LESS THAN (...), or MAXVALUE; the LIST values), its comment and the names
// of its sub-partitions.
class TMyPartition : public TMySubItem {
  Q_OBJECT
public:
  explicit TMyPartition(TCollection *collection = nullptr);
  ~TMyPartition() override;
  QString Value() const { return FValue; }
  void SetValue(const QString &value);
  // The i-th sub-partition's name; empty past the end.
  QString GetSubPartitions(int index) const { return FSubPartitions.value(index); }
  QString SubPartitions(int index) const { return GetSubPartitions(index); }
  void SetSubPartitions(int index, const QString &name);
  const QStringList &SubPartitionNames() const { return FSubPartitions; }
  // The sub-partition count of the owning collection, 0 without one.
  int GetSubPartitionsCount() const;
  int SubPartitionsCount() const { return GetSubPartitionsCount(); }
  TMyPartitions *Partitions() const;
  // Its clause in PARTITION BY, ADD PARTITION and REORGANIZE
  // (MySQLMetaTableDdl.cpp).
  // Without withSubPartitions its sub-partitions are not named (the server
  // numbers them).
  QString GetPartitionClause(TMySqlEscapeMode mode = emBackslashEscapes,
                             bool withSubPartitions = true) const;

protected:
  void SaveState() override;
  void RestoreState() override;
  // ADD PARTITION for a new one, REORGANIZE PARTITION for a changed one.
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;

private:
  QString FValue, FSavedValue;
  QStringList FSubPartitions, FSavedSubPartitions;
};

// How a table is partitioned, as the server describes it.
struct TMyPartitionLayout {
  struct TPart {
    QString Name, Value, Comment;
    QStringList SubPartitions;
  };
  QString Method, SubMethod; // the server's words: "RANGE COLUMNS", "LINEAR HASH"
  QString Expression, SubExpression;
  QList<TPart> Parts;
};
// The PARTITION BY clause of a SHOW CREATE TABLE text (also inside a
// versioned comment); an empty layout when the table is not partitioned.
// Partitions and sub-partitions the server numbers itself ("PARTITIONS 4")
// get the names the server gives them (p0, p0sp0).
TMyPartitionLayout ParseMyPartitionClause(const QString &createTable);
// The rows of MyPartitionsSql in the same form.
TMyPartitionLayout MyPartitionLayoutFromRows(const TMyRows &rows);
// The table's layout from the server on the database's loading path: the
// INFORMATION_SCHEMA rows (read when not given), or the clause of the
// CREATE TABLE text (read when not given). Empty when the server has no
// partitioning.
TMyPartitionLayout MyReadPartitionLayout(TMyDatabase &db, const QString &table,
                                         const QString &createTable = QString(),
                                         const TMyRows *partitionRows = nullptr);

// The partitions of a table (loaded with the table, or by Refresh).
class TMyPartitions : public TMetaItemsCollection {
  Q_OBJECT
public:
  TMyPartitions(TMetaDatabase *database, TMetaObject *owner);
  ~TMyPartitions() override;
  TMyPartition *GetItems(int index) const;
  TMyPartition *FindByName(const QString &name) const;
  TMyPartition *Add();
  TMyPartition *Last() const { return Count() > 0 ? GetItems(Count() - 1) : nullptr; }
  TMyTable *GetTable() const;

  TMyPartitionType PartitionType() const { return FPartitionType; }
  void SetPartitionType(TMyPartitionType value);
  TMyPartitionType SubPartitionType() const { return FSubPartitionType; }
  void SetSubPartitionType(TMyPartitionType value);
  // The method words as the server wrote them; kept so that "RANGE COLUMNS"
  // or "LINEAR KEY" are not written back as plain RANGE or KEY. Setting the
  // kind replaces them with the kind's keyword.
  QString PartitionMethod() const;
  QString SubPartitionMethod() const;
  QString PartitionExpression() const { return FPartitionExpression; }
  void SetPartitionExpression(const QString &value);
  QString SubPartitionExpression() const { return FSubPartitionExpression; }
  void SetSubPartitionExpression(const QString &value);
  int SubPartitionsCount() const { return FSubPartitionsCount; }
  void SetSubPartitionsCount(int value);
  // Asks the table's next commit to coalesce that many partitions; accepted
  // only from 1 to the partition count minus 1 (false otherwise).
  bool Coalesce(int count);
  int CoalesceCount() const { return FCoalesceCount; }
  // Takes the server's description of the table.
  void Load(const TMyPartitionLayout &layout);
  // Forgets everything: no partitioning.
  void ClearPartitioning();

private:
  void Changed();
  TMyPartitionType FPartitionType = mptNoPartition, FSubPartitionType = mptNoPartition;
  QString FMethod, FSubMethod, FPartitionExpression, FSubPartitionExpression;
  int FSubPartitionsCount = 0;
  int FCoalesceCount = 0;
};

// ---------------------------------------------------------------------------
// Database-wide lists of table parts: the triggers of all tables

// An entry of a database-wide list: a name and the table it belongs to.
class TMyListItem : public TMetaItem {
  Q_OBJECT
public:
  explicit TMyListItem(TCollection *collection = nullptr);
  ~TMyListItem() override;
  QString TableName() const { return FTableName; }
  void SetTableName(const QString &value) { FTableName = value; }
  TMyDatabase *MyDatabase() const;

private:
  QString FTableName;
};

// A list of table parts across the database, loaded in one statement; a
// sub-object editor refreshes it as a whole after a commit.
class TMyList : public TMetaItemsCollection {
  Q_OBJECT
public:
  TMyList(TMyDatabase *database, TCollectionItemClass itemClass);
  ~TMyList() override;
  TMyListItem *GetItems(int index) const;
  // The entry of that name on that table, or nullptr.
  TMyListItem *FindByName(const QString &name, const QString &tableName) const;
  // The first entry of that name, or nullptr.
  TMyListItem *FindObject(const QString &name) const;
  using TMetaItemsCollection::FindObject;
  // Refreshes the names (always, or when never loaded) and lists them.
  void GetNames(TStrings *list, bool refresh);
};

class TMyTriggerItem : public TMyListItem {
  Q_OBJECT
public:
  explicit TMyTriggerItem(TCollection *collection = nullptr);
  ~TMyTriggerItem() override;
  // The trigger object of the table (the table is loaded when it was not);
  // nullptr when the table or the trigger is gone.
  TMyTrigger *GetTrigger() const;
  TMyTriggerType TrigType() const { return FTrigType; }
  TMyTriggerEvent Event() const { return FEvent; }

private:
  friend class TMyTriggerList;
  TMyTriggerType FTrigType = TMyTriggerType::myttBefore;
  TMyTriggerEvent FEvent = myteInsert;
};

// All triggers of the database (its TriggerList); trigger names are unique
// in a database.
class TMyTriggerList : public TMyList {
  Q_OBJECT
public:
  explicit TMyTriggerList(TMyDatabase *database);
  ~TMyTriggerList() override;
  TMyTriggerItem *GetItems(int index) const;
  // The entry of that trigger, or nullptr.
  TMyTriggerItem *FindByName(const QString &name) const;
  TMyTriggerItem *FindByName(const QString &name, const QString &tableName) const;
  // The trigger object of that name, or nullptr.
  TMyTrigger *Find(const QString &name) const;

protected:
  TMetaNamedItem *CreateLoadedItem(const TMetaNameEntry &entry) override;

private:
  friend class TMyTriggerListLoader;
  struct TRow {
    QString Table;
    TMyTriggerType Timing = TMyTriggerType::myttBefore;
    TMyTriggerEvent Event = myteInsert;
  };
  void Apply(TMyTriggerItem *entry) const;
  QHash<QString, TRow> FRows; // of the last reading, by trigger name
};

// The trigger rows of MyTriggersSql applied to one table's triggers (the
// CREATE TRIGGER texts are read per trigger).
void MyLoadTriggerRows(TMyDatabase &db, TMyTriggers *triggers, const TMyRows &rows,
                       const QString &table);
// Reads the statement, timing, event, definer, mode and CREATE TRIGGER text of
// a trigger known by its name only; false when the server has no such trigger.
bool MyLoadTrigger(TMyDatabase &db, TMyTrigger *trigger);
