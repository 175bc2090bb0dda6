/*
 * Reads the triggers of a MySQL database, and the index names of its tables, into the metadata
 * collections. Rows come either from INFORMATION_SCHEMA or from SHOW TRIGGERS, and the helpers at
 * the top hide which one answered. The database-wide list keeps table, timing and event of each
 * trigger by name and passes them to its light entries, while an entry reaches the full trigger
 * object through its table. The bulk methods of the table collection read one result for the whole
 * database where the server allows it, group it by table and hand each table its share.
 */
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaPartitions.h"
#include "sqllang/SqlTextRoutines.h"

#include <algorithm>

namespace {

constexpr int SubTypeTrigger = 39;
constexpr int SubTypeIndex = 3;

// A column of a trigger row on either path.
QString TriggerColumn(const TMyRows &rows, int r, bool useIS, const char *show, const char *is) {
  // Both sources hold the same values under different column names, for example "Timing" from SHOW
  // and "ACTION_TIMING" from INFORMATION_SCHEMA, so callers pass both names and the flag picks
  // one.
  return rows.Value(r, QLatin1String(useIS ? is : show));
}

// The source is told from the columns that arrived, not from the setting the statement was built
// with. Without a TRIGGER_NAME column the SHOW names apply.
bool RowsFromIS(const TMyRows &rows) {
  return rows.ColumnIndex(QStringLiteral("TRIGGER_NAME")) >= 0;
}

// Any text other than AFTER, an empty one included, counts as BEFORE.
TMyTriggerType TimingOf(const QString &text) {
  return text.compare(QLatin1String("AFTER"), Qt::CaseInsensitive) == 0
             ? TMyTriggerType::myttAfter
             : TMyTriggerType::myttBefore;
}

// Text that is neither UPDATE nor DELETE counts as an insert event.
TMyTriggerEvent EventOf(const QString &text) {
  const QString event = text.toUpper();
  return event == QLatin1String("UPDATE")   ? myteUpdate
         : event == QLatin1String("DELETE") ? myteDelete
                                            : myteInsert;
}

// Hands a fixed list of names to a collection's RefreshNames, so that items
// still there keep their identity and the names count as loaded.
class TPresetNamesLoader : public IMetaCollectionLoader {
public:
  explicit TPresetNamesLoader(QList<TMetaNameEntry> names) : FNames(std::move(names)) {}
  QList<TMetaNameEntry> LoadNames(TRefreshableMetaCollection &) override { return FNames; }
  void LoadObject(TRefreshableMetaCollection &, TMetaNamedItem &) override {}

private:
  QList<TMetaNameEntry> FNames;
};

// The part collections of a table have no loader of their own: the names
// are handed over for one RefreshNames.
void SetNames(TRefreshableMetaCollection *collection, const QList<TMetaNameEntry> &names) {
  // A collection with a loader of its own is left alone, so its loader is never replaced by the
  // temporary one.
  if (collection->Loader())
    return;
  collection->SetLoader(std::make_shared<TPresetNamesLoader>(names));
  try {
    collection->RefreshNames();
  } catch (...) {
    // The loader must go on failure too: if it stayed, the check above would turn the next call
    // away and the old names would be served again.
    collection->SetLoader(nullptr);
    throw;
  }
  collection->SetLoader(nullptr);
}

// One row of MyTriggersSql into the trigger, with its CREATE TRIGGER text.
void LoadTriggerRow(TMyDatabase &db, TMyTrigger *t, const TMyRows &rows, int r) {
  const bool useIS = RowsFromIS(rows);
  auto col = [&](const char *show, const char *is) {
    return TriggerColumn(rows, r, useIS, show, is);
  };
  TMetaLoadingScope loading(t);
  t->SetTrigType(TimingOf(col("Timing", "ACTION_TIMING")));
  t->SetEvent(EventOf(col("Event", "EVENT_MANIPULATION")));
  t->SetBody(col("Statement", "ACTION_STATEMENT"));
  t->SetDefiner(col("Definer", "DEFINER"));
  t->SetSqlMode(MySqlModeOf(rows, r, QLatin1String(useIS ? "SQL_MODE" : "sql_mode")));
  // This is one more statement per trigger: loading 10 triggers takes the list plus 10 SHOW CREATE
  // statements. It asks by the trigger's name, which must therefore be set before this call.
  const TMyRows create =
      db.ReadRows(MyShowCreateSql(QStringLiteral("TRIGGER"), db.Name(), t->Name()));
  // QList's value() yields an empty string when the row or the column is missing, and the body
  // from the statement column then stays.
  t->SetCreateText(
      create.Rows.value(0).value(create.ColumnIndex(QStringLiteral("SQL Original Statement"))));
  // The body as it was written is in the CREATE text: the server's
  // statement column prints it again with other escapes in its literals (a
  // line break in a string becomes "\n", a doubled backslash a single one),
  // which a change of the trigger would then store.
  const QString written = TMyTrigger::BodyFromCreateText(t->CreateText());
  if (!written.isEmpty())
    t->SetBody(written);
}

} // namespace

// Rebuilds the trigger collection of one table from rows that may also cover other tables. Unlike
// SetNames it clears the collection and makes new items, so callers should not count on the
// earlier ones afterwards.
void MyLoadTriggerRows(TMyDatabase &db, TMyTriggers *triggers, const TMyRows &rows,
                       const QString &table) {
  const bool useIS = RowsFromIS(rows);
  auto col = [&](int r, const char *show, const char *is) {
    return TriggerColumn(rows, r, useIS, show, is);
  };
  // Row numbers are collected and sorted rather than the rows, because LoadTriggerRow needs the
  // place in the original result. If rows 0 and 2 belong to the table and hold "t2" and "t1", the
  // list {0, 2} becomes {2, 0}.
  QList<int> own;
  for (int r = 0; r < rows.Count(); ++r)
    if (col(r, "Table", "EVENT_OBJECT_TABLE") == table)
      own << r;
  std::stable_sort(own.begin(), own.end(), [&](int a, int b) {
    return col(a, "Trigger", "TRIGGER_NAME") < col(b, "Trigger", "TRIGGER_NAME");
  });
  triggers->Clear();
  for (int r : own) {
    auto *t = qobject_cast<TMyTrigger *>(triggers->TCollection::Add());
    // The name goes in before LoadTriggerRow, which builds its SHOW CREATE statement from it. The
    // qualified calls here run the named base versions and no override.
    t->TMetaNamedItem::SetName(col(r, "Trigger", "TRIGGER_NAME"));
    t->SetSubType(SubTypeTrigger);
    LoadTriggerRow(db, t, rows, r);
  }
}

// Reloads a single trigger in place. The result is false when no row carries exactly its name, and
// the trigger then keeps what it held.
bool MyLoadTrigger(TMyDatabase &db, TMyTrigger *trigger) {
  const TMyRows rows =
      db.ReadRows(MyTriggersSql(db.Name(), db.UseIS(), db.EscapeMode(), trigger->OnTableName()));
  const bool useIS = RowsFromIS(rows);
  for (int r = 0; r < rows.Count(); ++r)
    if (TriggerColumn(rows, r, useIS, "Trigger", "TRIGGER_NAME") == trigger->Name()) {
      LoadTriggerRow(db, trigger, rows, r);
      return true;
    }
  return false;
}

// ---------------------------------------------------------------------------
// TMyListItem, TMyList

TMyListItem::TMyListItem(TCollection *collection) : TMetaItem(collection) {}
TMyListItem::~TMyListItem() = default;

// Gives null when the owner is missing or is not a MySQL database.
TMyDatabase *TMyListItem::MyDatabase() const {
  return qobject_cast<TMyDatabase *>(Database());
}

TMyList::TMyList(TMyDatabase *database, TCollectionItemClass itemClass)
    : TMetaItemsCollection(database, std::move(itemClass)) {}

TMyList::~TMyList() = default;

TMyListItem *TMyList::GetItems(int index) const {
  return qobject_cast<TMyListItem *>(TMetaItemsCollection::GetItems(index));
}

// Name and table must both match exactly, case included. An item of another class comes back from
// GetItems as null and is skipped.
TMyListItem *TMyList::FindByName(const QString &name, const QString &tableName) const {
  for (int i = 0; i < Count(); ++i) {
    TMyListItem *item = GetItems(i);
    if (item && item->Name() == name && item->TableName() == tableName)
      return item;
  }
  return nullptr;
}

// Ignores the table: the first item with the name wins.
TMyListItem *TMyList::FindObject(const QString &name) const {
  for (int i = 0; i < Count(); ++i)
    if (TMyListItem *item = GetItems(i); item && item->Name() == name)
      return item;
  return nullptr;
}

void TMyList::GetNames(TStrings *list, bool refresh) {
  TMetaItemsCollection::GetNames(list, refresh);
}

// ---------------------------------------------------------------------------
// The trigger list

class TMyTriggerListLoader : public IMetaCollectionLoader {
public:
  // Fills FRows from a single statement and returns the sorted names. FRows has to be complete
  // before the return, since items made from these names take their details from it in
  // CreateLoadedItem.
  QList<TMetaNameEntry> LoadNames(TRefreshableMetaCollection &c) override {
    auto *list = qobject_cast<TMyTriggerList *>(&c);
    TMyDatabase &db = MyRequireOpenDatabase(qobject_cast<TMyDatabase *>(list->Database()));
    // Cleared before the feature check and the read, so neither an unsupported server nor a failed
    // statement leaves outdated rows behind.
    list->FRows.clear();
    QList<TMetaNameEntry> names;
    if (!db.SupportedFeatures()->IsTriggersSupported())
      return names;
    // The server lists only the triggers of tables the account may see;
    // that is no error.
    const TMyRows rows = db.ReadRows(MyTriggersSql(db.Name(), db.UseIS(), db.EscapeMode()));
    const bool useIS = RowsFromIS(rows);
    for (int r = 0; r < rows.Count(); ++r) {
      const QString name = TriggerColumn(rows, r, useIS, "Trigger", "TRIGGER_NAME");
      TMyTriggerList::TRow row;
      row.Table = TriggerColumn(rows, r, useIS, "Table", "EVENT_OBJECT_TABLE");
      row.Timing = TimingOf(TriggerColumn(rows, r, useIS, "Timing", "ACTION_TIMING"));
      row.Event = EventOf(TriggerColumn(rows, r, useIS, "Event", "EVENT_MANIPULATION"));
      // The name alone can serve as the key because MySQL keeps trigger names unique within a
      // database.
      list->FRows.insert(name, row);
      names.append({name, QString(), SubTypeTrigger});
    }
    std::stable_sort(
        names.begin(), names.end(),
        [](const TMetaNameEntry &a, const TMetaNameEntry &b) { return a.Name < b.Name; });
    // entries that stay get their (possibly new) table now, new ones when
    // they are made
    for (int i = 0; i < list->Count(); ++i)
      list->Apply(list->GetItems(i));
    return names;
  }
  // Needs no statement, as the details already came with the names.
  void LoadObject(TRefreshableMetaCollection &c, TMetaNamedItem &item) override {
    if (auto *entry = qobject_cast<TMyTriggerItem *>(&item))
      qobject_cast<TMyTriggerList *>(&c)->Apply(entry);
  }
};

TMyTriggerItem::TMyTriggerItem(TCollection *collection) : TMyListItem(collection) {
  SetSubType(SubTypeTrigger);
}

TMyTriggerItem::~TMyTriggerItem() = default;

// Finds the full trigger through its table and may run statements on the way: table names are
// loaded if needed, and a table not yet refreshed is refreshed. Null means there is no database,
// no table name, no such table or no such trigger in it.
TMyTrigger *TMyTriggerItem::GetTrigger() const {
  TMyDatabase *db = MyDatabase();
  if (!db || TableName().isEmpty())
    return nullptr;
  db->Tables()->RefreshNamesIfNeed();
  TMyTable *table = db->Tables()->FindByName(TableName());
  if (!table)
    return nullptr;
  if (!table->Refreshed())
    table->Refresh();
  return table->Triggers()->FindByName(Name());
}

TMyTriggerList::TMyTriggerList(TMyDatabase *database)
    : TMyList(database, CollectionItemClassOf<TMyTriggerItem>()) {
  // Matches the exact comparison that the find methods and the FRows lookup use.
  SetCaseSensitive(true);
  SetLoader(std::make_shared<TMyTriggerListLoader>());
}

// A new entry knows just its name and subtype, so table, timing and event are added here from
// FRows.
TMetaNamedItem *TMyTriggerList::CreateLoadedItem(const TMetaNameEntry &entry) {
  TMetaNamedItem *item = TMyList::CreateLoadedItem(entry);
  if (auto *trigger = qobject_cast<TMyTriggerItem *>(item))
    Apply(trigger);
  return item;
}

// A null entry or a name without a row changes nothing, so an entry keeps its previous details in
// that case.
void TMyTriggerList::Apply(TMyTriggerItem *entry) const {
  if (!entry)
    return;
  const auto it = FRows.constFind(entry->Name());
  if (it == FRows.constEnd())
    return;
  entry->SetTableName(it->Table);
  entry->FTrigType = it->Timing;
  entry->FEvent = it->Event;
}

TMyTriggerList::~TMyTriggerList() = default;

TMyTriggerItem *TMyTriggerList::GetItems(int index) const {
  return qobject_cast<TMyTriggerItem *>(TMyList::GetItems(index));
}

TMyTriggerItem *TMyTriggerList::FindByName(const QString &name) const {
  return qobject_cast<TMyTriggerItem *>(FindObject(name));
}

TMyTriggerItem *TMyTriggerList::FindByName(const QString &name, const QString &tableName) const {
  return qobject_cast<TMyTriggerItem *>(TMyList::FindByName(name, tableName));
}

// Can reach the server, because GetTrigger may have to refresh the table first.
TMyTrigger *TMyTriggerList::Find(const QString &name) const {
  TMyTriggerItem *entry = FindByName(name);
  return entry ? entry->GetTrigger() : nullptr;
}

// The list is made on first use and owned by the database. The const_cast is needed because this
// getter is const while the list takes a modifiable owner.
TMyTriggerList *TMyDatabase::TriggerList() const {
  if (!FTriggerList)
    FTriggerList = std::make_unique<TMyTriggerList>(const_cast<TMyDatabase *>(this));
  return FTriggerList.get();
}

// ---------------------------------------------------------------------------
// Names and triggers of all tables in one statement

void TMyTables::RefreshIndexNames() {
  TMyDatabase &db = MyRequireOpenDatabase(qobject_cast<TMyDatabase *>(Database()));
  RefreshNamesIfNeed();
  QHash<QString, QList<TMetaNameEntry>> byTable;
  // A version of 0 takes the INFORMATION_SCHEMA path. The number is built as major, minor and
  // patch with two digits each for the last two: 4.1.22 is 40122 and lies below the limit, 5.0.0
  // is 50000 and does not.
  if (db.ServerVersion() > 0 && db.ServerVersion() < 50000) {
    // no INFORMATION_SCHEMA: one SHOW INDEX per table
    for (int i = 0; i < Count(); ++i) {
      const TMyRows rows =
          db.ReadRows(MyIndexesSql(db.Name(), GetItems(i)->Name(), false, db.EscapeMode()));
      QList<TMetaNameEntry> &names = byTable[GetItems(i)->Name()];
      for (int r = 0; r < rows.Count(); ++r) {
        const QString name = rows.Value(r, QStringLiteral("Key_name"));
        // SHOW INDEX returns a row per index column, so a primary key over two columns appears
        // twice under the same name and must be added once.
        if (std::none_of(names.begin(), names.end(),
                         [&](const TMetaNameEntry &e) { return e.Name == name; }))
          names.append({name, QString(), SubTypeIndex});
      }
    }
  } else {
    const TMyRows rows = db.ReadRows(MyAllIndexNamesSql(db.Name(), db.EscapeMode()));
    for (const QStringList &row : rows.Rows)
      byTable[row.value(0)].append({row.value(1), QString(), SubTypeIndex});
  }
  for (int i = 0; i < Count(); ++i) {
    TMyTable *table = GetItems(i);
    // A table without rows gets an empty list and is still processed like the others.
    QList<TMetaNameEntry> names = byTable.value(table->Name());
    // the primary key first, the others by name
    std::stable_sort(names.begin(), names.end(),
                     [](const TMetaNameEntry &a, const TMetaNameEntry &b) {
                       // With "b", "PRIMARY" and "a" the order becomes "PRIMARY", "a", "b".
                       const bool pa = a.Name == QLatin1String("PRIMARY");
                       const bool pb = b.Name == QLatin1String("PRIMARY");
                       if (pa != pb)
                         return pa;
                       return a.Name < b.Name;
                     });
    // The counts are compared as well as the names. Looking up the names alone would miss an index
    // that the table still holds but the server has dropped.
    if (table->Refreshed() && table->Indices()->Count() == names.size()) {
      bool same = true;
      for (const TMetaNameEntry &e : names)
        same &= table->Indices()->FindByName(e.Name) != nullptr;
      if (same)
        continue; // the table's full description stands
    }
    SetNames(table->Indices(), names);
  }
}

// Sets just the names, with no SHOW CREATE per trigger; RefreshTriggers loads the contents. On a
// server without triggers the collections stay as they are.
void TMyTables::RefreshTriggerNames() {
  TMyDatabase &db = MyRequireOpenDatabase(qobject_cast<TMyDatabase *>(Database()));
  RefreshNamesIfNeed();
  if (!db.SupportedFeatures()->IsTriggersSupported())
    return;
  const TMyRows rows = db.ReadRows(MyTriggersSql(db.Name(), db.UseIS(), db.EscapeMode()));
  const bool useIS = RowsFromIS(rows);
  QHash<QString, QList<TMetaNameEntry>> byTable;
  for (int r = 0; r < rows.Count(); ++r)
    byTable[TriggerColumn(rows, r, useIS, "Table", "EVENT_OBJECT_TABLE")].append(
        {TriggerColumn(rows, r, useIS, "Trigger", "TRIGGER_NAME"), QString(), SubTypeTrigger});
  for (int i = 0; i < Count(); ++i) {
    TMyTable *table = GetItems(i);
    QList<TMetaNameEntry> names = byTable.value(table->Name());
    std::stable_sort(
        names.begin(), names.end(),
        [](const TMetaNameEntry &a, const TMetaNameEntry &b) { return a.Name < b.Name; });
    SetNames(table->Triggers(), names);
  }
}

// Maps each trigger name to its place in the server's firing order. Ranks run through the whole
// database, so they tell something only between triggers of the same table, timing and event. An
// empty result means that the order is unknown.
QHash<QString, int> TMyTables::TriggerRunOrder() const {
  QHash<QString, int> ranks;
  auto *db = qobject_cast<TMyDatabase *>(Database());
  if (!db)
    return ranks;
  try {
    const TMyRows rows = db->ReadRows(
        QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE "
                       "TRIGGER_SCHEMA = %1 ORDER BY EVENT_OBJECT_TABLE, ACTION_TIMING, "
                       "EVENT_MANIPULATION, ACTION_ORDER")
            .arg(EscapeMySqlString(db->Name(), true, db->EscapeMode())));
    for (const QStringList &row : rows.Rows)
      ranks.insert(row.value(0), int(ranks.size()));
  } catch (const Exception &) {
    ranks.clear(); // a server before ACTION_ORDER
  }
  return ranks;
}

void TMyTables::RefreshTriggers() {
  TMyDatabase &db = MyRequireOpenDatabase(qobject_cast<TMyDatabase *>(Database()));
  RefreshNamesIfNeed();
  if (!db.SupportedFeatures()->IsTriggersSupported())
    return;
  const TMyRows rows = db.ReadRows(MyTriggersSql(db.Name(), db.UseIS(), db.EscapeMode()));
  // The same setting goes into the grouping and into the lookup key below; with different ones a
  // table could miss its rows.
  const int lowerCase = db.ServerInfo().LowerCaseTableNames;
  const QHash<QString, TMyRows> byTable = MyRowsByTable(
      rows, RowsFromIS(rows) ? QStringLiteral("EVENT_OBJECT_TABLE") : QStringLiteral("Table"),
      lowerCase);
  // For a table without triggers value() gives an empty result, and MyLoadTriggerRows then just
  // clears its collection.
  for (int i = 0; i < Count(); ++i)
    MyLoadTriggerRows(db, GetItems(i)->Triggers(),
                      byTable.value(MyTableKey(GetItems(i)->Name(), lowerCase)),
                      GetItems(i)->Name());
}
