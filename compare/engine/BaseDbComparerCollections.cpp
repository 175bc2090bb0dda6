/*
 * Pairs the schema objects of two databases, source and target, and turns the pairs into
 * difference counts and scripts. Control runs in a fixed order: SetCollections supplies the two
 * metadata lists, Refresh loads and filters them and then calls MatchItems to build one item per
 * pair or per unpaired object, and Compare classifies the items and adds drop and create scripts.
 * MatchItems descends into the sub-collections of each item. Options come from the root database
 * item unless a caller passes its own, and the root's Terminate flag is polled in the long loops.
 */
#include "compare/engine/BaseDbComparer.h"

#include "foundation/localization/MetaFrameworkServices.h"

TdbcCompareItemsCollection::TdbcCompareItemsCollection(TdbcCompareItemClass itemClass,
                                                       TdbcCompareItem *owner)
    : TCollection(itemClass->Create), FItemClass(itemClass), FOwnerItem(owner) {}

// The members of this class are gone by the time the base destructor runs, so the items are
// cleared here while those members still exist.
TdbcCompareItemsCollection::~TdbcCompareItemsCollection() {
  Clear();
  FreeTmpMetaItem();
}

// Explicit options win over those of the root item. The result is null when nothing was given and
// there is no owner, so callers have to cope with null.
TdbcCompareOptions *TdbcCompareItemsCollection::Options(TdbcCompareOptions *given) const {
  if (given)
    return given;
  TdbcDatabaseItem *root = DatabaseItem();
  return root ? root->CompareOptions() : nullptr;
}

// Missing options mean that the kind is enabled, not that it is switched off.
bool TdbcCompareItemsCollection::KindEnabled(TdbcCompareOptions *options) const {
  return !options || options->IsKindEnabled(FObjectType);
}

TdbcCompareOptionsCollection *
TdbcCompareItemsCollection::KindOptions(TdbcCompareOptions *options) const {
  options = Options(options);
  return options ? options->GetItem(FObjectType) : nullptr;
}

QString TdbcCompareItemsCollection::ObjectTypeName() const {
  const TdbObjectInfo *info = ObjectInfoOrNull(FObjectType);
  return info ? info->Name() : QString();
}

int TdbcCompareItemsCollection::ObjectTypeIconIndex() const {
  const TdbObjectInfo *info = ObjectInfoOrNull(FObjectType);
  return info ? info->IconIndex : -1;
}

// The total is counted afresh from the items, while the other four numbers are the counters left
// by the last Compare and are zero before it. The argument order has to follow the placeholders of
// the message.
QString TdbcCompareItemsCollection::Info() const {
  const int total = TotalCount();
  if (total == 0)
    return QString();
  return TranslateFmt(
      QStringLiteral("sCollectionsInfo"),
      QStringLiteral("total: %d, different: %d, source: %d, target: %d, equal: %d"),
      {total, FDifferentCount, FOnlySourceCount, FOnlyTargetCount, FIdenticalCount});
}

// Sums what each item reports for itself, unlike RealCount, which counts items. An item reporting
// 4 adds 4 here and 1 there; an excluded item adds nothing to either.
int TdbcCompareItemsCollection::TotalCount() const {
  int total = 0;
  for (int i = 0; i < Count(); ++i)
    if (!GetItem(i)->Excluded())
      total += GetItem(i)->TotalCount();
  return total;
}

int TdbcCompareItemsCollection::RealCount() const {
  int n = 0;
  for (int i = 0; i < Count(); ++i)
    if (!GetItem(i)->Excluded())
      ++n;
  return n;
}

TdbcDatabaseItem *TdbcCompareItemsCollection::DatabaseItem() const {
  return FOwnerItem ? FOwnerItem->DatabaseItem() : nullptr;
}

// The temporary item is built from these collections, so it is renewed whenever they change.
void TdbcCompareItemsCollection::SetCollections(TMetaItemsCollection *source,
                                                TMetaItemsCollection *target) {
  FMetaCollections[hSource] = source;
  FMetaCollections[hTarget] = target;
  CreateTmpMetaItem();
}

TMetaItemsCollection *
TdbcCompareItemsCollection::GetRelMetaCollection(TdbcWhose whose, TdbcDirection direction) const {
  // The reverse direction swaps the sides: asking for hTarget with dTarget2Source yields the
  // source collection, because that is the one being written to.
  return FMetaCollections[direction == dSource2Target ? whose : OtherSide(whose)];
}

void TdbcCompareItemsCollection::ClearCollection() {
  Clear();
  // the identical count goes too: the root item sums every counter
  FOnlySourceCount = FOnlyTargetCount = FDifferentCount = FIdenticalCount = 0;
  FState = csNotRefreshed;
}

// Thins out progress reports as the number grows: every record below 10, then every 10th, every
// 50th from 100 and every 100th from 1000. So 150 is reported, while 120 is not, since 120 % 50 is
// 20.
bool TdbcCompareItemsCollection::IsReportedRecNo(int recNo) {
  if (recNo < 10)
    return true;
  if (recNo < 100)
    return recNo % 10 == 0;
  if (recNo < 1000)
    return recNo % 50 == 0;
  return recNo % 100 == 0;
}

void TdbcCompareItemsCollection::MetaCollectionRefreshing(TMetaNamedItem *object, int recNo,
                                                          bool &stop) {
  // Set before the early return below, so that a stop request also gets through when nobody
  // listens for progress or the record is not a reported one.
  stop = IsTerminated();
  auto *root = qobject_cast<TdbcDatabaseItem *>(FOwnerItem);
  if (!root || !root->OnRefreshObjects || !IsReportedRecNo(recNo))
    return;
  auto *item = qobject_cast<TMetaItem *>(object);
  // Anything that cannot be tied to the source database is reported as target. If both sides share
  // one database, hSource is reported.
  const TdbcWhose whose =
      item && item->Database() && item->Database() == root->Database(hSource) ? hSource : hTarget;
  root->OnRefreshObjects(this, recNo, whose);
}

// Only an owner that is itself the root database item is asked. With another owner, or none, the
// answer is false.
bool TdbcCompareItemsCollection::IsTerminated() const {
  auto *root = qobject_cast<TdbcDatabaseItem *>(FOwnerItem);
  return root && root->Terminate();
}

bool TdbcCompareItemsCollection::IsNotSystemObject(TMetaObject *object) {
  auto *item = qobject_cast<TMetaItem *>(object);
  return !(item && item->System());
}

bool TdbcCompareItemsCollection::NeedsObjectFilter() {
  TdbcCompareOptionsCollection *kind = KindOptions();
  return kind && (kind->ExcludeAlways()->Count() > 0 || kind->FilterEnabled());
}

// Gives a blank object of the same item class as the real collections, taking the source as the
// model and the target only when there is no source. With neither, FTmpItem stays null.
void TdbcCompareItemsCollection::CreateTmpMetaItem() {
  FreeTmpMetaItem();
  TMetaItemsCollection *from =
      FMetaCollections[hSource] ? FMetaCollections[hSource] : FMetaCollections[hTarget];
  if (!from)
    return;
  FTmpCollection = std::make_unique<TMetaItemsCollection>(from->Database(), from->ItemClass());
  // a plain item of the collection: no pending creation is recorded for it
  FTmpItem = qobject_cast<TMetaObject *>(FTmpCollection->TCollection::Add());
}

void TdbcCompareItemsCollection::FreeTmpMetaItem() {
  // FTmpItem points into FTmpCollection, which owns it, so the pointer is dropped before its
  // owner.
  FTmpItem = nullptr;
  try {
    FTmpCollection.reset();
  } catch (...) {
  }
}

void TdbcCompareItemsCollection::RefreshMetaCollection(TMetaItemsCollection *collection) {
  collection->Refresh();
}

// Either side may be null for an object found on one side only. Both are set before the
// sub-collections are created, so that this step finds the meta items in place.
TdbcCompareItem *TdbcCompareItemsCollection::AddItem(TMetaObject *source, TMetaObject *target) {
  TdbcCompareItem *item = Add();
  item->SetMetaItem(hSource, source);
  item->SetMetaItem(hTarget, target);
  if (item->IsSubCollectionsHolder())
    item->CreateSubCollections();
  return item;
}

void TdbcCompareItemsCollection::Refresh(const std::function<void(const QString &)> &) {
  // Old items go first because MatchItems only appends. For a disabled kind the list therefore
  // ends up empty, with the state csNotRefreshed.
  ClearCollection();
  TdbcCompareOptions *options = Options(nullptr);
  if (!KindEnabled(options))
    return;
  FState = csRefreshing;
  try {
    Refresh(hSource);
    if (!IsTerminated())
      Refresh(hTarget);
    // Matching needs both lists loaded: with the target missing, every source object would look
    // unique.
    if (!IsTerminated())
      MatchItems(options);
  } catch (...) {
    // A failure also ends the refreshing state, so the collection does not stay in csRefreshing
    // while the exception travels on to the caller.
    FState = csRefreshed;
    throw;
  }
  FState = csRefreshed;
}

// Deletes in place the objects that keep refuses. Entries that are not a TMetaObject stay. With
// three objects and the one at index 1 refused, the count drops to 2 and index 1 is examined
// again.
void TdbcCompareItemsCollection::RemoveRejected(TMetaItemsCollection *collection,
                                                const std::function<bool(TMetaObject *)> &keep) {
  // a removed object is not passed over: the next one moves into its place
  int i = 0;
  while (i < collection->Count() && !IsTerminated()) {
    auto *object = qobject_cast<TMetaObject *>(collection->TCollection::Items(i));
    if (!object || keep(object)) {
      ++i;
      continue;
    }
    const int before = collection->Count();
    try {
      collection->Delete(i, false);
    } catch (const std::exception &) {
    }
    // When the deletion failed or changed nothing, the index has to move on, or the loop would try
    // the same object forever.
    if (collection->Count() == before)
      ++i;
  }
}

// An object must pass each test in turn: not a system object, comparable, in the wanted schema,
// matched by the filter, and not on an exclusion list. Exclusion works by plain name, by schema,
// or by the qualified form: an entry "sales.orders" drops that object and leaves "hr.orders"
// alone.
bool TdbcCompareItemsCollection::KeepObject(TMetaObject *object, const QString &schema,
                                            TdbcCompareOptions *options) {
  if (!IsNotSystemObject(object) || !IsObjectComparable(object))
    return false;
  if (!schema.isEmpty()) {
    // A schema object is matched by its own name, whereas other objects are matched by the
    // namespace they live in.
    const bool isSchema = IsSchemaObject(object);
    if (!((!isSchema && object->NameSpace() == schema) || (isSchema && object->Name() == schema)))
      return false;
  }
  const TdbcCompareOptionsCollection *kind = options ? options->GetItem(FObjectType) : nullptr;
  if (kind && kind->FilterEnabled() && !kind->FilterMatch(object))
    return false;
  if (kind && kind->IsExcluded(object->Name()))
    return false;
  if (object->NameSpace().isEmpty())
    return true;
  const TdbcCompareOptionsCollection *schemas = options ? options->GetItem(otSchemaList) : nullptr;
  if (schemas && schemas->IsExcluded(object->NameSpace()))
    return false;
  return !(kind && kind->IsExcluded(object->NameSpace() + QLatin1Char('.') + object->Name()));
}

void TdbcCompareItemsCollection::Refresh(TdbcWhose whose) {
  TdbcCompareOptions *options = Options(nullptr);
  // The schema restricts loading only when one schema is mapped to another; otherwise it stays
  // empty and KeepObject skips that test.
  const QString schema =
      options && options->Schema2Schema() ? options->RelSchema(whose) : QString();
  TMetaItemsCollection *collection = FMetaCollections[whose];
  if (!collection)
    return;
  collection->OnRefreshing = [this](QObject *, TMetaNamedItem *object, int recNo, bool &stop,
                                    const QVariant &) {
    MetaCollectionRefreshing(object, recNo, stop);
  };
  // the handler must not outlive this collection
  struct TUnhook {
    // Being a destructor, it runs on every way out of the function, an exception from the refresh
    // included.
    TMetaItemsCollection *C;
    ~TUnhook() { C->OnRefreshing = nullptr; }
  } unhook{collection};
  RefreshMetaCollection(collection);
  // Without a filter or a mapped schema nothing is removed here. System objects then stay in the
  // list, and MatchItems marks their items as excluded.
  if (IsTerminated() || (!NeedsObjectFilter() && schema.isEmpty()))
    return;
  FLeftOut[whose].clear();
  RemoveRejected(collection, [&](TMetaObject *o) {
    if (KeepObject(o, schema, options))
      return true;
    // KeepObject refuses for several reasons, but only objects that cannot be compared are
    // remembered by name. LeftOutOn reads these names during matching.
    if (IsNotSystemObject(o) && !IsObjectComparable(o))
      FLeftOut[whose] << o->Name();
    return false;
  });
}

// Whether the side holds, left out as one that cannot be compared, an object
// of the name of the given one of the other side. The given one is then left
// out too: made there, it would meet the object of its name; dropped, it would
// take away an object that the other side only has broken.
bool TdbcCompareItemsCollection::LeftOutOn(TdbcWhose whose, const TMetaObject *object) {
  if (!object || FLeftOut[whose].isEmpty())
    return false;
  // Names match regardless of case unless the collection accepts only its own counterparts; then
  // "Orders" and "ORDERS" are two different objects.
  const Qt::CaseSensitivity cs =
      OnlyOwnCounterpart(FMetaCollections[whose]) ? Qt::CaseSensitive : Qt::CaseInsensitive;
  return FLeftOut[whose].contains(object->Name(), cs);
}

// Looks for the object's partner on the searched side. Null with allowed true means that there is
// no partner; null with allowed false means that the handler ruled the object out, and MatchItems
// then makes no item for it.
TMetaObject *TdbcCompareItemsCollection::FindPair(TMetaObject *object, TdbcWhose searched,
                                                  TdbcCompareOptions *options, bool &allowed) {
  allowed = true;
  TMetaItemsCollection *collection = FMetaCollections[searched];
  const bool mapped = options && options->Schema2Schema();
  const QString optionSchema = !options              ? QString()
                               : searched == hTarget ? options->TargetSchema()
                                                     : options->SourceSchema();
  // With schema mapping the partner is sought in the schema configured for the searched side;
  // without it, in the object's own namespace.
  const QString searchSchema = mapped ? optionSchema : object->NameSpace();
  QString firstNamespace = searchSchema;
  if (const TdbcCompareOptionsCollection *kind = options ? options->GetItem(FObjectType) : nullptr)
    if (kind->ParentCollection() != otUnknown && kind->ParentCollection() != otSchemaList)
      firstNamespace.clear();

  TMetaObject *counterpart = nullptr;
  bool useDefault = true;
  if (OnFindObject) {
    bool allowedObject = false;
    // An installed handler replaces the built-in search unless it sets useDefault itself, in which
    // case its returned partner is overwritten below.
    useDefault = false;
    const std::unique_ptr<IObjectIdentifyingInfo> info = object->IdentifyingInfo();
    counterpart = OnFindObject(info.get(), collection, searched, allowedObject, useDefault);
    if (!allowedObject) {
      allowed = false;
      return nullptr;
    }
  }
  if (useDefault && collection) {
    counterpart = FindCounterpart(object, collection, optionSchema);
    // The lookups by name are fallbacks, and a collection that accepts only its own counterparts
    // skips both.
    if (!counterpart && !OnlyOwnCounterpart(collection))
      counterpart = qobject_cast<TMetaObject *>(
          collection->FindObject(object->NameAndArg(), firstNamespace, object->SubType()));
    if (!counterpart && firstNamespace != searchSchema && !OnlyOwnCounterpart(collection))
      counterpart = qobject_cast<TMetaObject *>(
          collection->FindObject(object->NameAndArg(), searchSchema, object->SubType()));
  }
  return counterpart;
}

void TdbcCompareItemsCollection::MatchItems(TdbcCompareOptions *options) {
  options = Options(options);
  if (!KindEnabled(options))
    return;
  TdbcCompareOptionsCollection *kind = options ? options->GetItem(FObjectType) : nullptr;
  // The recursion at the end of this method matches sub-collections without refreshing them there,
  // so the kind's filter has to be applied here as well.
  if (kind && kind->FilterEnabled())
    for (TMetaItemsCollection *c : FMetaCollections)
      if (c)
        RemoveRejected(c, [kind](TMetaObject *o) { return kind->FilterMatch(o); });
  if (IsTerminated())
    return;

  if (TMetaItemsCollection *source = FMetaCollections[hSource]) {
    const int count = source->Count();
    // The source pass makes items for pairs and for objects that exist only in the source.
    for (int i = 0; i < count && !IsTerminated(); ++i) {
      auto *object = qobject_cast<TMetaObject *>(source->TCollection::Items(i));
      bool allowed = false;
      TMetaObject *counterpart = FindPair(object, hTarget, options, allowed);
      if (!allowed)
        continue;
      TdbcCompareItem *item = AddItem(object, counterpart);
      if (!IsNotSystemObject(object) || (!counterpart && LeftOutOn(hTarget, object)))
        item->SetExcluded(true);
    }
  }
  if (TMetaItemsCollection *target = FMetaCollections[hTarget]) {
    const int count = target->Count();
    for (int i = 0; i < count && !IsTerminated(); ++i) {
      auto *object = qobject_cast<TMetaObject *>(target->TCollection::Items(i));
      bool allowed = false;
      TMetaObject *counterpart = FindPair(object, hSource, options, allowed);
      // An object with a partner already has its item from the source pass; adding it again would
      // list the pair twice.
      if (!allowed || counterpart)
        continue;
      TdbcCompareItem *item = AddItem(nullptr, object);
      if (!IsNotSystemObject(object) || LeftOutOn(hSource, object))
        item->SetExcluded(true);
    }
  }
  for (int i = 0; i < Count(); ++i) {
    TdbcCompareItem *item = GetItem(i);
    if (item->IsSystem() || !IsObjectComparable(item->GetMetaItem(hSource)) ||
        !IsObjectComparable(item->GetMetaItem(hTarget)))
      item->SetExcluded(true);
  }
  for (int i = 0; i < Count() && !IsTerminated(); ++i) {
    TdbcCompareCollectionsList *subs = GetItem(i)->SubCollections();
    for (int j = 0; subs && j < subs->Count() && !IsTerminated(); ++j) {
      // The handler is passed down before matching, because FindPair of the sub-collection
      // consults it.
      subs->GetItem(j)->OnFindObject = OnFindObject;
      subs->GetItem(j)->MatchItems(options);
    }
  }
}

void TdbcCompareItemsCollection::Compare() {
  if (FIsSetDirection) {
    Compare(FCompareDirection);
  } else {
    // Both passes add scripts, each for its own direction. The counters are reset at the start of
    // each pass, so they are not doubled and hold the result of the second.
    Compare(dSource2Target);
    Compare(dTarget2Source);
  }
}

void TdbcCompareItemsCollection::Compare(TdbcDirection direction, TdbcCompareOptions *options) {
  options = Options(options);
  const TdbcCompareOptionsCollection *kind = options ? options->GetItem(FObjectType) : nullptr;
  QString schema;
  // New objects are created in the schema of the side being written to: with source "dev" and
  // target "prod", dTarget2Source gives "dev".
  if (options && options->Schema2Schema())
    schema = direction == dTarget2Source ? options->SourceSchema() : options->TargetSchema();
  // Counters are rebuilt from zero. If termination breaks the loop, they cover only the items
  // reached so far.
  FOnlySourceCount = FOnlyTargetCount = FDifferentCount = FIdenticalCount = 0;
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    TdbcCompareItem *item = GetItem(i);
    if (IsItemExcluded(item))
      continue;
    if (IsTerminated())
      break;
    // The unique types name the side that really holds the object, so they do not depend on the
    // direction. The scripts below do.
    if (item->IsOnlySource()) {
      item->SetDiffType(dtpUniqueSource);
      ++FOnlySourceCount;
    } else if (item->IsOnlyTarget()) {
      item->SetDiffType(dtpUniqueTarget);
      ++FOnlyTargetCount;
    } else if (item->IsOnSourceAndTarget()) {
      item->Compare(direction, options);
      if (item->DiffType() == dtpDifferent)
        ++FDifferentCount;
      else
        ++FIdenticalCount;
    }
    TMetaObject *relSource = item->GetRelativeMetaItem(hSource, direction);
    TMetaObject *relTarget = item->GetRelativeMetaItem(hTarget, direction);
    // An object missing on the relative source is dropped from the relative target, and one
    // missing on the relative target is created there. Without options for the kind, both scripts
    // are generated.
    if (!relSource && (!kind || kind->GetGenerateScript(soDrop)))
      item->AddDropScript(relTarget, direction);
    if (!relTarget && (!kind || kind->GetGenerateScript(soCreate)))
      item->AddCopyCreateScript(GetRelMetaCollection(hTarget, direction), relSource, schema,
                                direction);
    item->ItemCompared(direction);
  }
}

// An empty collection counts as fully excluded. The cast is needed because IsItemExcluded is
// called on a non-const object.
bool TdbcCompareItemsCollection::AllExcluded() const {
  for (int i = 0; i < Count(); ++i)
    if (!const_cast<TdbcCompareItemsCollection *>(this)->IsItemExcluded(GetItem(i)))
      return false;
  return true;
}

int TdbcCompareItemsCollection::DifferencesCount(TdbcDifferenceType state) const {
  switch (state) {
  case dtpIdentical:
    return FIdenticalCount;
  case dtpDifferent:
    return FDifferentCount;
  case dtpUniqueSource:
    return FOnlySourceCount;
  case dtpUniqueTarget:
    return FOnlyTargetCount;
  default:
    return 0;
  }
}

// Counts from the items rather than the stored counters, which allows narrowing to one schema. An
// empty schema matches all items, and dtpNotCompared as the state stands for any state. Asking for
// dtpIdentical with countIdentical false gives 0.
int TdbcCompareItemsCollection::DynamicCount(const QString &schema, TdbcDifferenceType state,
                                             bool countIdentical) const {
  int n = 0;
  for (int i = 0; i < Count(); ++i) {
    const TdbcCompareItem *item = GetItem(i);
    if (!schema.isEmpty() && item->UniNamespace() != schema)
      continue;
    if (state != dtpNotCompared && item->DiffType() != state)
      continue;
    if (countIdentical || item->DiffType() != dtpIdentical)
      ++n;
  }
  return n;
}

void TdbcCompareItemsCollection::DynamicCounts(const QString &schema, int &identical,
                                               int &different, int &sourceOnly, int &targetOnly,
                                               int &total) const {
  identical = DynamicCount(schema, dtpIdentical, true);
  different = DynamicCount(schema, dtpDifferent, true);
  sourceOnly = DynamicCount(schema, dtpUniqueSource, true);
  targetOnly = DynamicCount(schema, dtpUniqueTarget, true);
  // The total is the sum of the four states, so items not yet compared are missing from it.
  total = identical + different + sourceOnly + targetOnly;
}

void TdbcCompareItemsCollection::Assign(TPersistent *source) {
  auto *src = qobject_cast<TdbcCompareItemsCollection *>(source);
  if (!src) {
    TCollection::Assign(source);
    return;
  }
  FObjectType = src->FObjectType;
  FIsSetDirection = src->FIsSetDirection;
  FCompareDirection = src->FCompareDirection;
  OnFindObject = src->OnFindObject;
  // Both collections end up pointing to the same metadata lists; only the compare items are
  // rebuilt one by one.
  SetCollections(src->FMetaCollections[hSource], src->FMetaCollections[hTarget]);
  Clear();
  for (int i = 0; i < src->Count(); ++i)
    Add()->Assign(src->GetItem(i));
  // Clear and Add do not derive these values, so the counters and the state are carried over from
  // the source.
  FOnlySourceCount = src->FOnlySourceCount;
  FOnlyTargetCount = src->FOnlyTargetCount;
  FDifferentCount = src->FDifferentCount;
  FIdenticalCount = src->FIdenticalCount;
  FState = src->FState;
}
