/*
 * Orders compare items by their dependencies. A pair says that Obj depends on DepOnObj, and an
 * item is released once no pair names it as the dependent object. Execute loads the pairs of both
 * sides, flattens the item tree and has SortByDependencies work through private copies of the
 * pairs, deleting them as objects are completed. When nothing moves any more, pairs that cannot be
 * met are pruned, and after that one item is forced out to break the cycle. The order for each
 * direction ends up in FSorted.
 */
#include "compare/engine/BaseDbComparer.h"

#include <QSet>

// ---------------------------------------------------------------------------
// Pairs

TdbcDepsCalculatorItem::~TdbcDepsCalculatorItem() = default;

TdbcDepsCalculatorItems::TdbcDepsCalculatorItems()
    : TCollection(CollectionItemClassOf<TdbcDepsCalculatorItem>()) {
  // One object may depend on several others and be depended on by several, so both lists must
  // accept repeats; refusing one would shift the indexes they share with the collection.
  FObjectList.SetAcceptDuplicates(true);
  FDepObjectList.SetAcceptDuplicates(true);
}

TdbcDepsCalculatorItems::~TdbcDepsCalculatorItems() = default;

TdbcDepsCalculatorItem *TdbcDepsCalculatorItems::Add(TMetaObject *object, TdbcObjectType kind,
                                                     TMetaObject *depOn, TdbcObjectType depOnKind) {
  auto *pair = static_cast<TdbcDepsCalculatorItem *>(TCollection::Add());
  pair->Obj = object;
  pair->ObjType = kind;
  pair->DepOnObj = depOn;
  pair->DepOnObjType = depOnKind;
  // Entry i of both hashed lists belongs to pair i. Anything that adds or removes pairs must touch
  // all three containers, or Find returns the wrong pair.
  FObjectList.Add(object);
  FDepObjectList.Add(depOn);
  return pair;
}

void TdbcDepsCalculatorItems::Delete(int index) {
  const int last = Count() - 1;
  // Also covers the empty collection, where last is -1 and every index fails.
  if (index < 0 || index > last)
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  // Deletes without shifting by copying the last pair into the gap: removing index 1 of 5 puts
  // pair 4 in slot 1 and drops slot 4. Order is not kept, and an index or pair pointer obtained
  // earlier may now stand for another pair.
  if (index != last) {
    TdbcDepsCalculatorItem *hole = GetItem(index);
    const TdbcDepsCalculatorItem *moved = GetItem(last);
    hole->Obj = moved->Obj;
    hole->ObjType = moved->ObjType;
    hole->DepOnObj = moved->DepOnObj;
    hole->DepOnObjType = moved->DepOnObjType;
  }
  TCollection::Delete(last);
  // the hashed lists move their last entry into the hole alike
  FObjectList.RemoveAt(index);
  FDepObjectList.RemoveAt(index);
}

TdbcDepsCalculatorItem *TdbcDepsCalculatorItems::Find(TMetaObject *object, int fromIndex) const {
  const int i = FObjectList.IndexOf(object, fromIndex);
  return i >= 0 ? GetItem(i) : nullptr;
}

// Returns an index rather than a pair because the callers hand it to Delete.
int TdbcDepsCalculatorItems::FindDepItemIndex(TMetaObject *object, int fromIndex) const {
  return FDepObjectList.IndexOf(object, fromIndex);
}

void TdbcDepsCalculatorItems::Assign(TPersistent *source) {
  auto *src = qobject_cast<TdbcDepsCalculatorItems *>(source);
  if (!src) {
    TCollection::Assign(source);
    return;
  }
  // All three containers are emptied before refilling, since Add appends to each and their indexes
  // must line up. The pairs are copied; the objects they point to are shared.
  Clear();
  FObjectList.Clear();
  FDepObjectList.Clear();
  for (int i = 0; i < src->Count(); ++i) {
    const TdbcDepsCalculatorItem *p = src->GetItem(i);
    Add(p->Obj, p->ObjType, p->DepOnObj, p->DepOnObjType);
  }
}

// ---------------------------------------------------------------------------
// Sorted items

TdbcSortedItems::TdbcSortedItems() {
  // Items found on one side only put null in the other side's list, so null can occur many times.
  // Without duplicates the three lists would drift apart.
  SetAcceptDuplicates(true);
  FSourceObjects.SetAcceptDuplicates(true);
  FTargetObjects.SetAcceptDuplicates(true);
}

int TdbcSortedItems::Add(TdbcCompareItem *item) {
  // The objects are recorded as they are now; a later change of the item's sides does not reach
  // these lists unless Put is called.
  FSourceObjects.Add(item->GetMetaItem(hSource));
  FTargetObjects.Add(item->GetMetaItem(hTarget));
  return THashedList::Add(item);
}

void TdbcSortedItems::Put(int index, TdbcCompareItem *item) {
  SetItems(index, item);
  FSourceObjects.SetItems(index, item->GetMetaItem(hSource));
  FTargetObjects.SetItems(index, item->GetMetaItem(hTarget));
}

void TdbcSortedItems::Move(int curIndex, int newIndex) {
  THashedList::Move(curIndex, newIndex);
  FSourceObjects.Move(curIndex, newIndex);
  FTargetObjects.Move(curIndex, newIndex);
}

void TdbcSortedItems::Clear() {
  THashedList::Clear();
  FSourceObjects.Clear();
  FTargetObjects.Clear();
}

// The direction stands for the side to search: dSource2Target looks among source objects, the
// other among target objects.
int TdbcSortedItems::FindByObject(TdbcDirection direction, TMetaObject *object) const {
  return (direction == dSource2Target ? FSourceObjects : FTargetObjects).IndexOf(object);
}

// ---------------------------------------------------------------------------
// TdbcDepsCalculator

TdbcDepsCalculator::TdbcDepsCalculator(TdbcDatabaseItem *dbItem) : FDBItem(dbItem) {
  // Both results exist from the start, so sorting either direction can write to its list without a
  // check.
  FSorted[hSource] = std::make_unique<TdbcSortedItems>();
  FSorted[hTarget] = std::make_unique<TdbcSortedItems>();
}

TdbcDepsCalculator::~TdbcDepsCalculator() = default;

void TdbcDepsCalculator::Execute(TdbcDirection direction, TdbcDepsCalculatorItems *sourcePairs,
                                 TdbcDepsCalculatorItems *targetPairs) {
  // If either set is missing, both are loaded anew and the one passed in is ignored. The nested
  // call gets two real sets, so it goes no deeper.
  if (!sourcePairs || !targetPairs) {
    TdbcDepsCalculatorItems source, target;
    FillDependencies(&target, hTarget);
    FillDependencies(&source, hSource);
    Execute(direction, &source, &target);
    return;
  }
  TdbcSortedItems items;
  FDBItem->CollectItems(FDBItem->SubCollections(), items);
  if (direction == dTarget2Source)
    SortByDependencies(hTarget, items, *targetPairs, *sourcePairs, *FSorted[hTarget]);
  else
    SortByDependencies(hSource, items, *sourcePairs, *targetPairs, *FSorted[hSource]);
}

// Loads the pairs once for both directions. This works because SortByDependencies deletes from its
// own copies, leaving these sets whole for the second run.
void TdbcDepsCalculator::Execute() {
  TdbcDepsCalculatorItems source, target;
  FillDependencies(&target, hTarget);
  FillDependencies(&source, hSource);
  Execute(dSource2Target, &source, &target);
  Execute(dTarget2Source, &source, &target);
}

// Picks the item to force out of a cycle, trying the least disruptive first: no scripts, then a
// first script that alters or drops, then an item present on the relative source, then on the
// relative target. With a create for A and an alter for B pending, B is chosen. Null means that no
// rule matched.
TdbcCompareItem *TdbcDepsCalculator::ChooseCircularItem(const QList<TdbcCompareItem *> &pending,
                                                        TdbcDirection direction) {
  auto firstType = [direction](TdbcCompareItem *item) {
    const TdbcItemScriptList *list = item->GetScript(direction);
    return list->Count() > 0 ? list->GetItem(0)->ScriptType() : soCreate;
  };
  for (TdbcCompareItem *item : pending)
    if (item->GetScript(direction)->Count() == 0)
      return item;
  for (TdbcCompareItem *item : pending)
    if (firstType(item) == soAlter || firstType(item) == soDrop)
      return item;
  for (TdbcCompareItem *item : pending)
    if (item->GetRelativeMetaItem(hSource, direction))
      return item;
  for (TdbcCompareItem *item : pending)
    if (item->GetRelativeMetaItem(hTarget, direction))
      return item;
  return nullptr;
}

namespace {

// The working state of one ordering: the pending items (last collected
// first) and the queue of released positions in that list.
struct TSortState {
  TdbcWhose Side;
  TdbcDirection Direction;
  QList<TdbcCompareItem *> Pending;
  QSet<TdbcCompareItem *> PendingSet;
  // Holds indexes into Pending, not items, so each removal from Pending has to renumber it.
  QList<int> Queue;

  bool HasStatements(TdbcCompareItem *item) const {
    return item->GetScript(Direction)->Count() > 0;
  }
  // Judges an item by its first script alone; an item without scripts matches nothing.
  bool FirstIs(TdbcCompareItem *item, std::initializer_list<TdbcScriptType> types) const {
    const TdbcItemScriptList *list = item->GetScript(Direction);
    if (list->Count() == 0)
      return false;
    for (TdbcScriptType t : types)
      if (list->GetItem(0)->ScriptType() == t)
        return true;
    return false;
  }
  // With Queue {1, 4}, removing position 2 leaves {1, 3}. An entry equal to the position is not
  // dealt with here, so the caller takes it out of the queue first.
  void RemovePending(int position) {
    PendingSet.remove(Pending.at(position));
    Pending.removeAt(position);
    for (int &q : Queue)
      if (q > position)
        --q;
  }
};

void DeleteDependedOn(TdbcDepsCalculatorItems &graph, TMetaObject *object) {
  // Looks up again after each deletion, because Delete moves the last pair into the gap and old
  // indexes no longer hold.
  for (int i = graph.FindDepItemIndex(object); i >= 0; i = graph.FindDepItemIndex(object))
    graph.Delete(i);
}

// Drops the pairs whose depended-on object can never be emitted before its
// dependants (not pending, or without a statement of the wanted kind).
bool Prune(TdbcDepsCalculatorItems &graph, const TdbcSortedItems &items, const TSortState &state,
           std::initializer_list<TdbcScriptType> keepTypes) {
  bool deleted = false;
  for (int pos = graph.Count() - 1; pos >= 0; --pos) {
    // A bulk deletion below can leave pos past the end. Setting it to Count lets the loop's
    // decrement land on the last remaining pair.
    if (pos > graph.Count() - 1) {
      pos = graph.Count();
      continue;
    }
    TMetaObject *dep = graph.GetItem(pos)->DepOnObj;
    const int found = items.FindByObject(dSource2Target, dep);
    TdbcCompareItem *item = found >= 0 ? items.Get(found) : nullptr;
    if (item && state.PendingSet.contains(item) && state.FirstIs(item, keepTypes))
      continue;
    // Delete refills slot k with the last pair, which may match too, so the slot is tested until
    // it holds another object or no longer exists.
    for (int k = pos; k >= 0; --k)
      while (k < graph.Count() && graph.GetItem(k)->DepOnObj == dep)
        graph.Delete(k);
    deleted = true;
  }
  return deleted;
}

} // namespace

void TdbcDepsCalculator::SortByDependencies(TdbcWhose side, const TdbcSortedItems &items,
                                            const TdbcDepsCalculatorItems &modelPairs,
                                            const TdbcDepsCalculatorItems &otherPairs,
                                            TdbcSortedItems &output) {
  TSortState s;
  s.Side = side;
  s.Direction = side == hSource ? dSource2Target : dTarget2Source;
  const TdbcWhose other = OtherSide(side);
  TdbcDepsCalculatorItems graphA, graphB;
  // The graphs are used up during the sort, hence the copies. The cast is needed only because
  // Assign takes a non-const source.
  graphA.Assign(const_cast<TdbcDepsCalculatorItems *>(&modelPairs));
  graphB.Assign(const_cast<TdbcDepsCalculatorItems *>(&otherPairs));

  // Filled backwards while the scan below runs from the end, so items are tried in the order they
  // were collected.
  for (int i = items.Count() - 1; i >= 0; --i) {
    s.Pending.append(items.Get(i));
    s.PendingSet.insert(items.Get(i));
  }
  for (TdbcCompareItem *item : s.Pending) {
    int subItems = 0;
    bool subStatements = false;
    TdbcCompareCollectionsList *subs = item->SubCollections();
    TdbcCompareOptions *options = FDBItem->CompareOptions();
    for (int i = 0; subs && i < subs->Count(); ++i) {
      TdbcCompareItemsCollection *c = subs->GetItem(i);
      if (!options || !options->IsKindEnabled(c->ObjectType()))
        continue;
      subItems += c->Count();
      for (int j = 0; j < c->Count(); ++j)
        if (s.HasStatements(c->GetItem(j)))
          subStatements = true;
    }
    // The number of removals before the item counts as complete: itself plus its enabled
    // sub-items, if any of those has a script. A table with 3 columns, one of them scripted, gets
    // 4; with none scripted it gets 1.
    item->SetItemCount(subStatements ? 1 + subItems : 1);
  }

  TdbcDepsCalculatorItems *current = nullptr;
  // Each round removes an item, prunes at least one pair or forces an item out, so the loop comes
  // to an end.
  while (!s.Pending.isEmpty()) {
    int scan = int(s.Pending.size()) - 1;
    int queueCursor = -1;
    bool progress = false;
    current = nullptr;
    while (scan >= 0 && !s.Pending.isEmpty()) {
      int position;
      if (s.Queue.isEmpty()) {
        // Items removed through the queue may have shortened the list below the scan position.
        scan = qMin(scan, int(s.Pending.size()) - 1);
        position = scan;
      } else if (queueCursor < 0 || queueCursor >= s.Queue.size() ||
                 s.Queue.at(queueCursor) >= s.Pending.size()) {
        // The cursor has left the queue. What remains in it is still blocked but also still
        // pending, so a scan can reach it again.
        s.Queue.clear();
        queueCursor = -1;
        continue;
      } else {
        position = s.Queue.at(queueCursor);
      }
      TdbcCompareItem *candidate = s.Pending.at(position);
      TMetaObject *modelObject = candidate->GetMetaItem(side);
      // A dropped item, or one missing on the model side, is judged by the other side's pairs,
      // where its object exists.
      const bool useOther = !modelObject || s.FirstIs(candidate, {soDrop});
      TdbcDepsCalculatorItems &graph = useOther ? graphB : graphA;
      TdbcDepsCalculatorItems &otherGraph = useOther ? graphA : graphB;
      const TdbcWhose graphSide = useOther ? other : side;
      current = &graph;
      TMetaObject *object = useOther ? candidate->GetMetaItem(other) : modelObject;
      TMetaObject *key = GetDependencyObject(object);

      if (graph.Find(key)) {
        if (!s.Queue.isEmpty())
          --queueCursor;
      } else {
        // An item without scripts is left out of the result, yet its removal still counts as
        // progress and can release others.
        if (s.HasStatements(candidate))
          output.Add(candidate);
        progress = true;
        if (!s.Queue.isEmpty()) {
          s.Queue.removeAt(queueCursor);
          --queueCursor;
        }
        s.RemovePending(position);
        TdbcCompareItem *owner = candidate;
        // The pairs track another object in place of this one, so its completion is counted
        // against the item that owns its collection.
        if (key != object)
          if (TdbcCompareItemsCollection *c = candidate->Collection(); c && c->OwnerItem())
            owner = c->OwnerItem();
        if (owner->ItemCount() > 0) {
          owner->SetItemCount(owner->ItemCount() - 1);
          if (owner->ItemCount() == 0) {
            // the owner is complete: release what waited for it
            for (int i = graph.FindDepItemIndex(key); i >= 0; i = graph.FindDepItemIndex(key)) {
              TMetaObject *dependant = graph.GetItem(i)->Obj;
              // Queues the pending items that waited for this object and points the cursor at the
              // newest. An item with a second open dependency is queued as well, but stays blocked
              // until that pair is gone.
              for (int p = 0; p < s.Pending.size(); ++p)
                if (s.Pending.at(p)->GetMetaItem(graphSide) == dependant && !s.Queue.contains(p)) {
                  s.Queue.append(p);
                  queueCursor = int(s.Queue.size()) - 1;
                }
              graph.Delete(i);
            }
            // An object on both sides also satisfies the pairs of the other graph. Its source key
            // is tried first, then its target key, as that graph may be keyed by either.
            if (owner->IsOnSourceAndTarget()) {
              TMetaObject *k = GetDependencyObject(owner->GetMetaItem(hSource));
              if (otherGraph.FindDepItemIndex(k) < 0)
                k = GetDependencyObject(owner->GetMetaItem(hTarget));
              DeleteDependedOn(otherGraph, k);
            }
          }
        }
      }
      if (s.Queue.isEmpty())
        --scan;
    }
    if (s.Pending.isEmpty() || progress)
      continue;

    bool pruned = Prune(graphB, items, s, {soDrop});
    // Prune stands left of the || so that graphA is pruned even when graphB already lost pairs;
    // the other way round it would be skipped.
    pruned = Prune(graphA, items, s, {soCreate, soAlter}) || pruned;
    if (pruned)
      continue;
    TdbcCompareItem *chosen = ChooseCircularItem(s.Pending, s.Direction);
    if (!chosen) // nothing fits the rules: the first pending item, so the ordering ends
      chosen = s.Pending.first();
    // Called while the chosen item is still in Pending, so the list passed on shows the whole
    // deadlock.
    chosen->MarkCircularDependency(s.Direction, s.Pending, current);
    if (current) {
      TMetaObject *object =
          chosen->GetMetaItem(side) ? chosen->GetMetaItem(side) : chosen->GetMetaItem(other);
      DeleteDependedOn(*current, object);
    }
    output.Add(chosen);
    s.RemovePending(int(s.Pending.indexOf(chosen)));
    s.Queue.clear();
  }
}
