// The collection classes of BaseMeta.

#include "metadata/BaseMeta.h"

#include "sqllang/SqlTextRoutines.h"

#include <QScopeGuard>
#include <QSet>

#include <limits>

// ---------------------------------------------------------------------------
// TMetaNamedItemCollection

TMetaNamedItemCollection::TMetaNamedItemCollection(TCollectionItemClass itemClass, QObject *parent)
    : TCollection(std::move(itemClass), parent) {}

TMetaNamedItemCollection::~TMetaNamedItemCollection() {
  // the items go before the hash they would update
  Clear();
}

// Gives null for an item of another class, which is why the loops over the collection test the
// pointer before using it.
TMetaNamedItem *TMetaNamedItemCollection::GetItems(int index) const {
  return qobject_cast<TMetaNamedItem *>(TCollection::Items(index));
}

// Hash keys hold the namespace only while it is supported, so a change here makes the stored keys
// wrong and the hash has to be rebuilt.
void TMetaNamedItemCollection::SetNameSpaceSupported(bool value) {
  FNameSpaceSupported = value;
  InvalidateHash();
}

void TMetaNamedItemCollection::SetCaseSensitive(bool value) {
  FCaseSensitive = value;
  InvalidateHash();
}

QString TMetaNamedItemCollection::QuoteName(const QString &name) const {
  return QuoteMySqlIdentifier(name);
}

// Name and namespace are quoted separately, so the delimiter stays outside the quotes. A namespace
// given to a collection that does not support one is dropped without an error. The unquoted form
// also serves as the source of the hash keys.
QString TMetaNamedItemCollection::MakeFullName(const QString &name, const QString &nameSpace,
                                               bool quoted) const {
  const QString n = quoted ? QuoteName(name) : name;
  if (!NameSpaceSupported() || nameSpace.isEmpty())
    return n;
  return (quoted ? QuoteName(nameSpace) : nameSpace) + NameSpaceDelimiter() + n;
}

// Has to agree with NamesEqual() on which names are the same: hashed lookups rely on this key,
// plain walks on that comparison.
QString TMetaNamedItemCollection::HashKey(const QString &fullName) const {
  return FCaseSensitive ? fullName : fullName.toCaseFolded();
}

bool TMetaNamedItemCollection::NamesEqual(const QString &a, const QString &b) const {
  return a.compare(b, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

// Rebuilds the hash on the first lookup after a change, so a run of additions costs one rebuild
// and not one each. Items that share a key are all kept, and the callers choose among them.
void TMetaNamedItemCollection::EnsureHash() const {
  if (FHashValid)
    return;
  FHash.clear();
  for (int i = 0; i < Count(); ++i)
    if (TMetaNamedItem *item = GetItems(i))
      FHash.insert(HashKey(MakeFullName(item->Name(), item->NameSpace())), item);
  FHashValid = true;
}

void TMetaNamedItemCollection::Notify(TCollectionItem *item, TCollectionNotification action) {
  // Marked stale before the base class acts, so a lookup made during that call rebuilds the hash
  // and does not read old pointers.
  InvalidateHash();
  TCollection::Notify(item, action);
}

// A negative subType accepts every subtype. The two paths treat an empty nameSpace differently:
// the walk then ignores the items' namespaces, while the hash finds only items whose full name
// equals the bare name.
TMetaNamedItem *TMetaNamedItemCollection::FindByName(const QString &name, const QString &nameSpace,
                                                     int subType, bool useHash) const {
  const bool withSpace = NameSpaceSupported() && !nameSpace.isEmpty();
  // Names that differ only in letter case are one name to a collection
  // that ignores case, but a server may hold both ("Item" and "item" on
  // one that keeps tables in files of their names): the item of exactly
  // the name asked for is the one meant.
  if (!useHash) {
    const auto exactly = [&](const TMetaNamedItem *item) {
      return item->Name() == name && (!withSpace || item->NameSpace() == nameSpace);
    };
    TMetaNamedItem *first = nullptr;
    for (int i = 0; i < Count(); ++i) {
      TMetaNamedItem *item = GetItems(i);
      if (item && NamesEqual(item->Name(), name) &&
          (!withSpace || NamesEqual(item->NameSpace(), nameSpace)) &&
          (subType < 0 || item->SubType() == subType)) {
        // In a case-sensitive collection the first match is already exact. Otherwise the walk goes
        // on past a match in other letter case, which is kept in first as the fallback.
        if (FCaseSensitive || exactly(item))
          return item;
        if (!first)
          first = item;
      }
    }
    return first;
  }
  EnsureHash();
  TMetaNamedItem *best = nullptr;
  int bestIndex = -1;
  bool bestExact = false;
  const QString wanted = MakeFullName(name, nameSpace);
  const auto range = FHash.equal_range(HashKey(wanted));
  // The hash promises no useful order within one key, so the choice is made here. With "Item" at 0
  // and "item" at 1, asking for "item" gives position 1 because the spelling is exact; asking for
  // "ITEM" gives position 0 because neither is exact and the lower index wins.
  for (auto it = range.first; it != range.second; ++it) {
    TMetaNamedItem *item = it.value();
    if (subType >= 0 && item->SubType() != subType)
      continue;
    const bool exact = MakeFullName(item->Name(), item->NameSpace()) == wanted;
    if (!best || (exact && !bestExact)) {
      best = item;
      bestExact = exact;
      // The cached position belonged to the previous best item, so it is cleared and looked up
      // again only if another candidate of equal rank turns up.
      bestIndex = -1;
      continue;
    }
    if (bestExact && !exact)
      continue;
    // Several items of one name: the first in the collection wins. Positions
    // are looked up only then, since finding one walks the collection.
    if (bestIndex < 0)
      bestIndex = best->Index();
    const int index = item->Index();
    if (index < bestIndex) {
      best = item;
      bestIndex = index;
    }
  }
  return best;
}

TMetaNamedItem *TMetaNamedItemCollection::FindByName(const QString &fullName, int subType) const {
  // the hash is keyed by the full name, so a qualified name needs no split
  return FindByName(fullName, QString(), subType, true);
}

// Takes a name with or without an argument list, such as "f(int)". Stale names are reloaded first,
// and that can delete items which are no longer listed, so pointers obtained before this call may
// no longer be valid.
TMetaNamedItem *TMetaNamedItemCollection::FindObject(const QString &nameWithArgs,
                                                     const QString &nameSpace, int subType) {
  if (auto *self = qobject_cast<TMetaCollection *>(this)) {
    TMetaObject *owner = self->OwnerObject();
    if (!(owner && owner->IsNew()) && self->CanRefresh())
      self->RefreshNamesIfOld();
  }
  // The hash knows names without arguments, so "f (int)" is looked up as "f" and the argument list
  // is compared afterwards. Without a parenthesis, items with any arguments match.
  const int paren = int(nameWithArgs.indexOf(QLatin1Char('(')));
  const QString name = paren < 0 ? nameWithArgs : nameWithArgs.left(paren).trimmed();
  EnsureHash();
  TMetaNamedItem *best = nullptr;
  const auto range =
      FHash.equal_range(HashKey(MakeFullName(name, NameSpaceSupported() ? nameSpace : QString())));
  for (auto it = range.first; it != range.second; ++it) {
    TMetaNamedItem *item = it.value();
    if (subType >= 0 && item->SubType() != subType)
      continue;
    if (paren >= 0 && !NamesEqual(item->NameAndArg(), nameWithArgs))
      continue;
    // Among the remaining candidates the lowest position wins. Unlike FindByName(), an exact
    // spelling gets no preference here.
    if (!best || item->Index() < best->Index())
      best = item;
  }
  return best;
}

// Compares the bare name only and ignores namespaces. A negative start counts as 0, and -1 means
// not found; passing the last result plus one as start finds the next item of that name.
int TMetaNamedItemCollection::IndexOf(const QString &name, int subType, int start) const {
  for (int i = qMax(0, start); i < Count(); ++i) {
    TMetaNamedItem *item = GetItems(i);
    if (item && NamesEqual(item->Name(), name) && (subType < 0 || item->SubType() == subType))
      return i;
  }
  return -1;
}

int TMetaNamedItemCollection::IndexOf(const TMetaNamedItem *item) const {
  for (int i = 0; i < Count(); ++i)
    if (TCollection::Items(i) == item)
      return i;
  return -1;
}

QString TMetaNamedItemCollection::GenerateIterativeName(const QString &startName, int startNumber,
                                                        bool hashSearch, int *resultIndex,
                                                        const TMetaNamedItem *itemToSkip,
                                                        int subType, bool caseInsensitive,
                                                        bool takeNameSpace,
                                                        const QString &nameSpace) const {
  QString base = startName;
  qint64 number = startNumber;
  int digits = int(base.size());
  // Digits at the end of the start name take the place of startNumber: "table9" becomes "table"
  // and 9, so the candidates are "table9", "table10" and so on. Leading zeros are lost, as
  // "item007" continues with "item7".
  while (digits > 0 && base[digits - 1].isDigit())
    --digits;
  if (digits < base.size()) {
    bool ok = false;
    const qint64 n = base.mid(digits).toLongLong(&ok);
    // A number that does not fit is not split off, and the whole start name then stays as the
    // base. The limit also matters because the result is handed back as an int.
    if (ok && n < std::numeric_limits<int>::max()) {
      number = n;
      base = base.left(digits);
    }
  }
  const QString space = takeNameSpace ? nameSpace : QString();
  // The hash folds case according to the collection's own setting. If the caller wants the other
  // kind of comparison, its keys cannot answer the question and the items are walked instead.
  const bool hashFits = hashSearch && caseInsensitive == !FCaseSensitive;
  auto used = [&](const QString &candidate) {
    if (hashFits) {
      EnsureHash();
      const auto range = FHash.equal_range(HashKey(MakeFullName(candidate, space)));
      // The skipped item does not block its own name, so an item being renamed can keep the one it
      // has.
      for (auto it = range.first; it != range.second; ++it)
        if (it.value() != itemToSkip && (subType < 0 || it.value()->SubType() == subType))
          return true;
      return false;
    }
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int i = 0; i < Count(); ++i) {
      TMetaNamedItem *item = GetItems(i);
      if (!item || item == itemToSkip || (subType >= 0 && item->SubType() != subType))
        continue;
      if (item->Name().compare(candidate, cs) != 0)
        continue;
      if (takeNameSpace && NameSpaceSupported() && item->NameSpace().compare(space, cs) != 0)
        continue;
      return true;
    }
    return false;
  };
  // A negative start offers the start name itself first, then numbers from
  // 0 (-1) or 1 (-2); never a minus sign in the name.
  if (number < 0) {
    if (!used(startName)) {
      if (resultIndex)
        *resultIndex = -1;
      return startName;
    }
    number = number == -1 ? 0 : 1;
  }
  // Ends after at most Count() + 1 tries, since every number gives a different candidate and an
  // item can block only one of them.
  for (;; ++number) {
    const QString candidate = base + QString::number(number);
    if (!used(candidate)) {
      if (resultIndex)
        *resultIndex = int(number);
      return candidate;
    }
  }
}

void TMetaNamedItemCollection::GetNameList(TStrings *list, bool quoted) const {
  if (!list)
    return;
  list->BeginUpdate();
  list->Clear();
  for (int i = 0; i < Count(); ++i)
    if (TMetaNamedItem *item = GetItems(i))
      list->Add(item->FullName(quoted));
  list->EndUpdate();
}

// ---------------------------------------------------------------------------
// TRefreshableMetaCollection

TRefreshableMetaCollection::TRefreshableMetaCollection(TCollectionItemClass itemClass,
                                                       QObject *parent)
    : TMetaNamedItemCollection(std::move(itemClass), parent) {}

TRefreshableMetaCollection::~TRefreshableMetaCollection() = default;

// A plain refreshable collection knows no connection state; TMetaCollection answers with that of
// its database.
bool TRefreshableMetaCollection::WorkOffline() const {
  return false;
}

// FRefreshing keeps a loader or event handler that calls back into the collection from starting a
// second load inside the first. An owner that is still new has nothing on the server to read.
bool TRefreshableMetaCollection::CanRefresh() const {
  if (FRefreshing || WorkOffline())
    return false;
  TMetaObject *owner = OwnerObject();
  return !(owner && owner->IsNew());
}

// A period of zero or less turns ageing off. With a period of 5000, a time of 1000 counts as old
// from 6000 on.
bool TRefreshableMetaCollection::IsOlderThanPeriod(qint64 time) const {
  return FRefreshPeriodMs > 0 && MetaNowMs() - time >= FRefreshPeriodMs;
}

// Zero stands for never loaded, so the next conditional refresh loads again. The items themselves
// stay in place until then.
void TRefreshableMetaCollection::ResetRefreshed() {
  FRefreshTime = FNamesTime = 0;
  FStopped = false;
}

TMetaNamedItem *TRefreshableMetaCollection::CreateLoadedItem(const TMetaNameEntry &entry) {
  // Calls the base Add() by name, because TMetaItemsCollection::Add() may record the item as one
  // to be created, and this one comes from the server.
  auto *item = qobject_cast<TMetaNamedItem *>(TCollection::Add());
  if (!item)
    throw EMetaError(QStringLiteral("The item class of %1 is not a named item.")
                         .arg(QString::fromLatin1(metaObject()->className())));
  item->SetName(entry.Name);
  item->SetNameSpace(entry.NameSpace);
  item->SetSubType(entry.SubType);
  return item;
}

void TRefreshableMetaCollection::MergeNames(const QList<TMetaNameEntry> &names) {
  // Objects that are still there keep their identity (editors hold them);
  // vanished ones go, except those waiting to be created.
  QSet<TMetaNamedItem *> keep;
  QList<TMetaNamedItem *> order;
  QMultiHash<QString, TMetaNamedItem *> existing;
  for (int i = Count() - 1; i >= 0; --i)
    if (TMetaNamedItem *item = GetItems(i))
      existing.insert(HashKey(MakeFullName(item->Name(), item->NameSpace())), item);
  // Each entry first looks for an unused item of the same key, subtype and exact spelling, then
  // accepts one that differs in letter case. The keep set stops two entries from sharing an item,
  // so "Item" and "item" both get their own.
  for (const TMetaNameEntry &entry : names) {
    TMetaNamedItem *item = nullptr;
    const QString key = HashKey(MakeFullName(entry.Name, entry.NameSpace));
    const auto range = existing.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
      if (!keep.contains(it.value()) && it.value()->SubType() == entry.SubType &&
          it.value()->Name() == entry.Name)
        item = it.value();
    if (!item)
      for (auto it = range.first; it != range.second; ++it)
        if (!keep.contains(it.value()) && it.value()->SubType() == entry.SubType)
          item = it.value();
    if (!item)
      item = CreateLoadedItem(entry);
    else if (item->Name() != entry.Name)
      item->TMetaNamedItem::SetName(entry.Name); // the server's spelling
    keep.insert(item);
    order.append(item);
  }
  // Walks backwards so that a deletion does not shift the positions still to be visited. Objects
  // waiting to be created are not in the loaded list, so they are placed after the loaded ones.
  for (int i = Count() - 1; i >= 0; --i) {
    TMetaNamedItem *item = GetItems(i);
    if (keep.contains(item))
      continue;
    auto *obj = qobject_cast<TMetaObject *>(item);
    if (obj && obj->IsNew()) {
      order.append(item);
      continue;
    }
    delete item;
  }
  // Positions below i are already final, and moving a later item to i leaves them alone. For a
  // collection A, B and the wanted order B, A, only B is moved; A then already stands at 1.
  for (int i = 0; i < order.size(); ++i)
    if (order[i]->Index() != i)
      order[i]->SetIndex(i);
}

void TRefreshableMetaCollection::LoadNamesStep() {
  // Without a loader, merging an empty list removes everything except the objects waiting to be
  // created.
  if (!FLoader) {
    MergeNames({});
    return;
  }
  MergeNames(FLoader->LoadNames(*this));
}

// Leaves an empty collection instead of a partly loaded one, and puts the error on the owner,
// where it can be read later.
void TRefreshableMetaCollection::FailLoading(const Exception &error) {
  Clear();
  if (TMetaObject *owner = OwnerObject())
    owner->SetBroken(true, error.Message());
}

// Loads the names alone, without the details of each object. On failure FNamesTime keeps its old
// value, so a failed first load is tried again by the next conditional call.
void TRefreshableMetaCollection::RefreshNames() {
  if (!CanRefresh())
    return;
  FRefreshing = true;
  try {
    LoadNamesStep();
  } catch (...) {
    FRefreshing = false;
    throw;
  }
  FRefreshing = false;
  FNamesTime = MetaNowMs();
  if (FNamesTime == 0)
    FNamesTime = 1; // zero means never
}

// Accepts a list the caller has already fetched. It is ignored during a refresh, whose loop would
// otherwise have its items changed underneath it. CanRefresh() is not asked, so this also works
// offline.
void TRefreshableMetaCollection::TakeLoadedNames(const QList<TMetaNameEntry> &names) {
  if (FRefreshing)
    return;
  MergeNames(names);
  FNamesTime = MetaNowMs();
  if (FNamesTime == 0)
    FNamesTime = 1; // zero means never
}

// Loads only if the names were never loaded; RefreshNamesIfOld() also looks at their age. Both
// return true only if a load was started.
bool TRefreshableMetaCollection::RefreshNamesIfNeed() {
  if (RefreshedNames() || !CanRefresh())
    return false;
  RefreshNames();
  return true;
}

bool TRefreshableMetaCollection::RefreshNamesIfOld() {
  // A full refresh brings the names too, so the later of the two times counts.
  const qint64 last = qMax(FNamesTime, FRefreshTime);
  if (RefreshedNames() && !IsOlderThanPeriod(last))
    return false;
  if (!CanRefresh())
    return false;
  RefreshNames();
  return true;
}

// Loads the names first, then the details of each item, with events around and between. A
// collection that is not a TMetaCollection has no database here, so only its own handlers run.
void TRefreshableMetaCollection::Refresh() {
  if (!CanRefresh())
    return;
  auto *self = qobject_cast<TMetaCollection *>(this);
  TMetaDatabase *db = self ? self->Database() : nullptr;
  TMetaRepository *repo = db ? db->Repository() : nullptr;
  FRefreshing = true;
  FStopped = false;
  FStopRequested = false;
  // Also runs after a failed load, so the failure is stamped with a time like a success. It clears
  // FRefreshing before the closing handlers are called, so one of them may start a new refresh.
  auto finish = [&] {
    FRefreshing = false;
    FRefreshTime = MetaNowMs();
    if (FRefreshTime == 0)
      FRefreshTime = 1;
    FNamesTime = FRefreshTime;
  };
  try {
    FWholeNames = true;
    // FWholeNames is set only while the names are loaded; the guard clears it even if the loader
    // throws.
    const auto names = qScopeGuard([this] { FWholeNames = false; });
    LoadNamesStep();
  } catch (const Exception &e) {
    finish();
    // With an owner to carry the error, the caller sees no exception: the owner is marked broken
    // and the repository's handler receives false. Without one, the exception is the only way to
    // report it.
    if (!OwnerObject())
      throw;
    FailLoading(e);
    if (repo && repo->OnCollectionRefreshed)
      repo->OnCollectionRefreshed(repo, this, false);
    return;
  } catch (...) {
    FRefreshing = false;
    throw;
  }
  const int count = Count();
  if (OnBeforeRefresh)
    OnBeforeRefresh(this, count);
  if (db && db->OnBeforeRefresh)
    db->OnBeforeRefresh(this, count);
  try {
    // Count() is read again on each pass, since handlers run inside the loop and may change the
    // collection.
    for (int i = 0; i < Count(); ++i) {
      TMetaNamedItem *item = GetItems(i);
      bool stop = FStopRequested;
      if (OnRefreshing)
        OnRefreshing(this, item, i + 1, stop, QVariant());
      if (db && db->OnRefreshing)
        db->OnRefreshing(this, item, i + 1, stop, QVariant());
      if (repo && repo->OnStopRefresh)
        repo->OnStopRefresh(this, stop);
      // FStopRequested is tested again because a handler may have caused it to be set after stop
      // was initialised. Items loaded so far are kept, and the closing events still run after a
      // stop.
      if (stop || FStopRequested) {
        FStopped = true;
        break;
      }
      if (!FLoader)
        continue;
      auto *obj = qobject_cast<TMetaObject *>(item);
      if (obj && obj->IsNew())
        continue;
      // While the object is loading, TMetaItemsCollection::Add() queues no macAddSubItem entry on
      // it, so sub-items read from the server do not count as changes.
      if (obj)
        obj->BeginLoading();
      try {
        FLoader->LoadObject(*this, *item);
        if (obj) {
          obj->EndLoading();
          obj->MarkRefreshed();
        }
      } catch (const Exception &e) {
        // one unreadable object does not fail the others
        if (obj) {
          obj->EndLoading();
          obj->SetBroken(true, e.Message());
        }
        // An item that is not a TMetaObject has no broken state to hold the message, so its error
        // ends the whole refresh.
        if (!obj)
          throw;
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  if (OnAfterRefresh)
    OnAfterRefresh(this, Count());
  if (db && db->OnAfterRefresh)
    db->OnAfterRefresh(this, Count());
  if (repo && repo->OnCollectionRefreshed)
    repo->OnCollectionRefreshed(repo, this, true);
}

bool TRefreshableMetaCollection::RefreshIfNeed() {
  if (Refreshed() && !IsOlderThanPeriod(FRefreshTime))
    return false;
  if (!CanRefresh())
    return false;
  Refresh();
  return true;
}

bool TRefreshableMetaCollection::RefreshIfOld() {
  return RefreshIfNeed();
}

// ---------------------------------------------------------------------------
// TMetaCollection

TMetaCollection::TMetaCollection(TMetaDatabase *database, TCollectionItemClass itemClass,
                                 TMetaObject *owner)
    : TRefreshableMetaCollection(std::move(itemClass)), FDatabase(database), FOwner(owner) {}

TMetaCollection::~TMetaCollection() = default;

// A collection without an owner of its own belongs to the database, so top-level collections
// record their changes and errors there.
TMetaObject *TMetaCollection::OwnerObject() const {
  return FOwner ? FOwner : FDatabase;
}

QObject *TMetaCollection::GetOwner() const {
  return OwnerObject();
}

bool TMetaCollection::WorkOffline() const {
  return FDatabase && FDatabase->WorkOffline();
}

// Without drop, the item is only removed from memory. With drop, it is detached and a
// macDropSubItem entry is queued on the owner, unless there is no owner or the item was never
// created.
void TMetaCollection::Delete(int index, bool drop) {
  if (index < 0 || index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  TMetaNamedItem *item = GetItems(index);
  auto *obj = qobject_cast<TMetaObject *>(item);
  TMetaObject *owner = OwnerObject();
  if (!drop || !owner || (obj && obj->IsNew())) {
    // a pending creation was never on the server: nothing to drop, and its
    // owner no longer has it to create
    const int entries = owner ? owner->FModifyList.Count() : 0;
    if (owner && obj && obj->IsNew())
      owner->FModifyList.RemoveSubItemEntries(item);
    if (owner && owner->FModifyList.Count() < entries) {
      if (owner->FModifyList.Count() == 0 && owner->FScriptBefore.isEmpty() &&
          owner->FScriptAfter.isEmpty()) {
        owner->FModified = false;
        owner->FStateSaved = false;
      }
    }
    delete item;
    return;
  }
  // The item is taken out but not deleted, because the queued entry still points to it. The entry
  // also keeps the collection and the former index, which the detached item can no longer supply.
  item->SetCollection(nullptr);
  if (obj) {
    obj->EnsureStateSaved();
    obj->FModifyList.Add(macDrop);
    obj->FModified = true;
  }
  TModifyEntry e{macDropSubItem};
  e.SubItem = item;
  e.SubCollection = this;
  e.SubIndex = index;
  owner->EnsureStateSaved();
  owner->FModifyList.Add(e);
  owner->FModified = true;
}

// ---------------------------------------------------------------------------
// TMetaItemsCollection

TMetaItemsCollection::TMetaItemsCollection(TMetaDatabase *database, TCollectionItemClass itemClass,
                                           TMetaObject *owner)
    : TMetaCollection(database, std::move(itemClass), owner) {}

TMetaItemsCollection::~TMetaItemsCollection() = default;

TMetaItem *TMetaItemsCollection::GetItems(int index) const {
  return qobject_cast<TMetaItem *>(TCollection::Items(index));
}

// Adds an item as a change made by the user, unless a refresh is running, in which case the item
// already exists on the server.
TMetaItem *TMetaItemsCollection::Add() {
  auto *item = qobject_cast<TMetaItem *>(TCollection::Add());
  if (!item)
    throw EMetaError(QStringLiteral("The item class of %1 is not a metadata item.")
                         .arg(QString::fromLatin1(metaObject()->className())));
  if (!Refreshing()) {
    item->SetCreateAction();
    TMetaObject *owner = OwnerObject();
    // a new owner creates its sub-items with itself
    if (owner && !qobject_cast<TMetaDatabase *>(owner) && !owner->Loading() && !owner->IsNew()) {
      TModifyEntry e{macAddSubItem};
      e.SubItem = item;
      e.SubCollection = this;
      e.SubIndex = item->Index();
      owner->EnsureStateSaved();
      owner->FModifyList.Add(e);
      owner->FModified = true;
    }
  }
  return item;
}

TMetaItem *TMetaItemsCollection::FindByName(const QString &fullName, int subType) const {
  return qobject_cast<TMetaItem *>(TMetaNamedItemCollection::FindByName(fullName, subType));
}

TMetaItem *TMetaItemsCollection::FindByName(const QString &name, const QString &nameSpace,
                                            int subType) const {
  return qobject_cast<TMetaItem *>(TMetaNamedItemCollection::FindByName(name, nameSpace, subType));
}

// With refresh the names are reloaded whenever that is allowed, otherwise only if they were never
// loaded. This happens even when list is null, so the call can serve just to load the names.
void TMetaItemsCollection::GetNames(TStrings *list, bool refresh, bool useQuotes, bool useObjects) {
  if (refresh)
    RefreshNames();
  else
    RefreshNamesIfNeed();
  if (!list)
    return;
  list->BeginUpdate();
  list->Clear();
  for (int i = 0; i < Count(); ++i) {
    TMetaItem *item = GetItems(i);
    if (item)
      list->AddObject(item->FullName(useQuotes), useObjects ? item : nullptr);
  }
  list->EndUpdate();
}
