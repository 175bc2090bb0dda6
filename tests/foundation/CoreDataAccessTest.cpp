/*
 * Exercises an intrusive doubly linked list, a table of such lists, a hash table and the base
 * classes for connections and transactions. The fakes supply what the library asks of its users:
 * objects that hand out their own list item, traits that hash and compare them, and adapters that
 * hold plain flags. The hash table reaches an object's links through the adapter interface, so the
 * list id 7 has to agree between the tables and the fake. Items live on the stack next to the
 * objects they point at, and no link outlives its test.
 */
#include "foundation/core/CoreDataAccess.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class TNamed : public QObject, public IDLListItemAdapter {
public:
  // With giveItem false the object still implements the interface but refuses its item, which is a
  // different misuse from lacking the interface.
  explicit TNamed(const QString &name, bool giveItem = true)
      : FName(name), FItem(this), FGive(giveItem) {}
  TDLListItem *GetTDLListItem(int ListID) override {
    // Answers only to id 7, the id passed to the table constructors below.
    return FGive && ListID == 7 ? &FItem : nullptr;
  }
  QString FName;
  TDLListItem FItem;
  bool FGive;
};

class TNameTraits : public THashTraitsBase {
public:
  // Gives 0 to 3, to fit tables of four lists: "orders" starts with 111 and hashes to 3, "items"
  // with 105 to 1, "nothing" with 110 to 2. The empty string is handled first because it has no
  // s[0].
  static int Hash(const QString &s) { return s.isEmpty() ? 0 : s[0].unicode() % 4; }
  bool Compare(const void *key, QObject *item) const override {
    // Names with the same first character share a hash, so the full name has to be compared. Both
    // casts are unchecked: key must point to a QString and item must be a TNamed.
    return static_cast<TNamed *>(item)->FName == *static_cast<const QString *>(key);
  }
  int GetSourceHashValue(const void *key) const override {
    return Hash(*static_cast<const QString *>(key));
  }
  int GetItemHashValue(QObject *item) const override {
    // the misuse test hands in objects that are no TNamed
    auto *named = dynamic_cast<TNamed *>(item);
    // Zero is a valid hash, so a foreign object is not stopped here and the table can report it
    // itself.
    return named ? Hash(named->FName) : 0;
  }
};

QList<QObject *> Iterate(PDLList list) {
  QList<QObject *> result;
  // The caller owns the created iterator, so the smart pointer frees it.
  std::unique_ptr<TDLListIterator> it(TDLListItem::CreateIterator(list));
  QObject *data;
  while (it->GetNextData(data))
    result << data;
  return result;
}

class TFakeConnection : public TCoreConnection {
public:
  QString HostName() const override { return h; }
  void SetHostName(const QString &v) override { h = v; }
  QString Port() const override { return QString(); }
  void SetPort(const QString &) override {}
  QString Login() const override { return QString(); }
  void SetLogin(const QString &) override {}
  bool LoginPrompt() const override { return false; }
  void SetLoginPrompt(bool) override {}
  QString Password() const override { return QString(); }
  void SetPassword(const QString &) override {}
  QString DBName() const override { return QString(); }
  void SetDBName(const QString &) override {}
  bool Connected() const override { return c; }
  void SetConnected(bool v) override { c = v; }
  QString h;
  bool c = false;
};

class TFakeTransaction : public TCoreTransaction {
public:
  using TCoreTransaction::TCoreTransaction;
  bool Connected() const override { return c; }
  void SetConnected(bool v) override {
    c = v;
    // Counts every switch to false, even when already disconnected, so a test can tell a
    // disconnect from a flag that was never set.
    if (!v)
      ++disconnects;
  }
  bool TransactSafe() const override { return safe; }
  void SetTransactSafe(bool v) override { safe = v; }
  void Commit() override {}
  void Rollback() override {}
  void Reset() override {}
  void StartTransaction() override {}
  bool InTransaction() const override { return false; }
  bool c = false, safe = false;
  int disconnects = 0;
};

} // namespace

TEST(DLList, InsertRemoveAndIterate) {
  TDLList list;
  QObject a, b, c;
  TDLListItem ia(&a), ib(&b), ic(&c);
  // Insertion is at the head, so c, b, a comes out as a, b, c.
  TDLListItem::InsertIntoList(&list, &ic);
  TDLListItem::InsertIntoList(&list, &ib);
  TDLListItem::InsertIntoList(&list, &ia);
  EXPECT_EQ(Iterate(&list), (QList<QObject *>{&a, &b, &c}));
  // Removing the head has to move Head to ib, clear the back link of ib and clear the links of ia,
  // which is inserted again below.
  TDLListItem::RemoveFromList(&list, &ia);
  EXPECT_EQ(list.Head, &ib);
  EXPECT_EQ(ib.Prev(), nullptr);
  EXPECT_EQ(ia.Next(), nullptr);
  EXPECT_EQ(Iterate(&list), (QList<QObject *>{&b, &c}));
  TDLListItem::RemoveFromList(&list, &ic); // the last one
  EXPECT_EQ(ib.Next(), nullptr);
  // Links ia behind ib without naming the list. The list still sees it, because ib is its head.
  ib.SetNextItem(&ia);
  EXPECT_EQ(Iterate(&list), (QList<QObject *>{&b, &a}));
  EXPECT_EQ(ia.Prev(), &ib);

  TDLList one;
  // Links belong to the item and not to the object, so a can be in two lists through two items.
  TDLListItem only(&a);
  TDLListItem::InsertIntoList(&one, &only);
  TDLListIterator it(&one);
  TDLListItem *item;
  EXPECT_TRUE(it.GetNextItem(item));
  EXPECT_EQ(item, &only);
  // At the end the out parameter is nulled as well, so no stale item is left in it.
  EXPECT_FALSE(it.GetNextItem(item));
  EXPECT_EQ(item, nullptr);
  it.Reset();
  EXPECT_TRUE(it.GetNextItem(item));
  // Clearing unlinks the items too, not just the head.
  it.ClearList();
  EXPECT_EQ(one.Head, nullptr);
  EXPECT_EQ(only.Next(), nullptr);
}

TEST(DLList, ForEachStopsWhenCallbackAnswersFalse) {
  TDLList empty;
  int calls = 0;
  // An empty list counts as a complete walk: the answer is true though the callback never ran.
  EXPECT_TRUE(TDLListItem::ForEachFromHead(
      &empty, [&](TDLListItem *, void *) { return ++calls, true; }, nullptr));
  EXPECT_EQ(calls, 0);
  TDLList list;
  QObject a, b;
  TDLListItem ia(&a), ib(&b);
  TDLListItem::InsertIntoList(&list, &ib);
  TDLListItem::InsertIntoList(&list, &ia);
  // One call for two items shows that false ends the walk at once.
  EXPECT_FALSE(TDLListItem::ForEachFromHead(
      &list, [&](TDLListItem *, void *) { return ++calls, false; }, nullptr));
  EXPECT_EQ(calls, 1);
  int seen = 0;
  EXPECT_TRUE(TDLListItem::ForEachFromHead(
      &list,
      [](TDLListItem *, void *p) {
        ++*static_cast<int *>(p);
        return true;
      },
      &seen));
  EXPECT_EQ(seen, 2);
}

TEST(DLList, TableIndexesAreChecked) {
  TDLListTableBase table(4);
  QObject a;
  TDLListItem item(&a);
  // A table of 4 takes 0 to 3, so these are the nearest bad indexes on either side.
  for (int bad : {4, -1}) {
    try {
      table.InsertIntoTable(bad, &item);
      FAIL();
    } catch (const EContainerException &e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Index out of bounds"));
    }
    EXPECT_THROW(table.GetList(bad), EContainerException);
    EXPECT_THROW(table.RemoveFromList(bad, &item), EContainerException);
  }
  table.InsertIntoTable(3, &item);
  EXPECT_EQ(table.GetList(3)->Head, &item);
  EXPECT_EQ(table.GetSize(), 4);
}

TEST(HashTable, FindsNewestFirstAndAllMatches) {
  THashTableBase table(4, new TNameTraits, 7, true);
  TNamed first(QStringLiteral("orders")), second(QStringLiteral("orders")),
      other(QStringLiteral("items"));
  table.InsertIntoTable(&first);
  table.InsertIntoTable(&other);
  table.InsertIntoTable(&second);
  QObject *found = nullptr;
  const QString key = QStringLiteral("orders");
  // Both "orders" objects match, and the one inserted last is found first.
  EXPECT_TRUE(table.LookUpObject(&key, found));
  EXPECT_EQ(found, &second);
  TObjectArray all;
  EXPECT_TRUE(table.LookUpObject(&key, all));
  EXPECT_EQ(all, (TObjectArray{&second, &first}));
  table.RemoveFromTable(&second);
  EXPECT_TRUE(table.LookUpObject(&key, found));
  EXPECT_EQ(found, &first);
  const QString missing = QStringLiteral("nothing");
  // A failed lookup must overwrite the earlier result with null, and the array below must be
  // emptied likewise.
  EXPECT_FALSE(table.LookUpObject(&missing, found));
  EXPECT_EQ(found, nullptr);
  EXPECT_FALSE(table.LookUpObject(&missing, all));
  EXPECT_TRUE(all.isEmpty());
}

TEST(HashTable, MisuseIsReported) {
  try {
    THashTableBase t(4, nullptr, 0, false);
    FAIL();
  } catch (const EContainerException &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Hash traits object can not be nil"));
  }
  THashTableBase table(4, new TNameTraits, 7, true);
  QObject plain;
  try {
    table.InsertIntoTable(&plain);
    FAIL();
  } catch (const EContainerException &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Object must implement IDLListItemAdapter interface"));
  }
  TNamed noItem(QStringLiteral("x"), false);
  try {
    table.InsertIntoTable(&noItem);
    FAIL();
  } catch (const EContainerException &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("IDLListItemAdapter.GetTDLListItem returns nil"));
  }
}

TEST(CoreAdapters, TransactionChangesConnectionOnlyWhenDifferent) {
  TFakeConnection c1, c2;
  TFakeTransaction t(&c1);
  EXPECT_EQ(t.Connection(), &c1);
  t.Connect();
  // Setting the connection it already has must not disconnect the transaction.
  t.SetConnection(&c1);
  EXPECT_TRUE(t.Connected());
  EXPECT_EQ(t.disconnects, 0);
  // A different connection forces one disconnect before the switch shows.
  t.SetConnection(&c2);
  EXPECT_FALSE(t.Connected());
  EXPECT_EQ(t.disconnects, 1);
  EXPECT_EQ(t.Connection(), &c2);
  TFakeTransaction copy(nullptr);
  t.SetTransactSafe(true);
  copy.Assign(&t);
  EXPECT_EQ(copy.Connection(), &c2);
  EXPECT_TRUE(copy.TransactSafe());
  TFakeTransaction noLink(&t); // not a connection
  EXPECT_EQ(noLink.Connection(), nullptr);
  // Assigning from an object of another kind raises instead of copying part of it.
  EXPECT_THROW(copy.Assign(&c1), EConvertError);
}

TEST(CoreAdapters, AppendWithSeparator) {
  QString s;
  // The separator goes only between two non-empty parts, so neither an empty start nor an empty
  // addition leaves a stray one.
  AppendWithSeparator(s, QString(), QStringLiteral(", "));
  EXPECT_EQ(s, QString());
  AppendWithSeparator(s, QStringLiteral("a"), QStringLiteral(", "));
  EXPECT_EQ(s, QStringLiteral("a"));
  AppendWithSeparator(s, QStringLiteral("b"), QStringLiteral(", "));
  AppendWithSeparator(s, QString(), QStringLiteral(", "));
  EXPECT_EQ(s, QStringLiteral("a, b"));
}
