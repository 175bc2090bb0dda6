/*
 * Drives two kinds of comparison, one for whole databases and one for a single pair of objects.
 * The database driver builds the options and root item, prepares both sides, fills the
 * collections, compares, sorts by dependencies and joins the final scripts into FScript. The
 * object driver wraps its two objects in a temporary collection holding one item, scripts that
 * item and its sub-items from target to source, and frees everything but the script text. Both
 * create their class factory on first use.
 */
#include "compare/engine/BaseDbComparer.h"

TComparerClassFactory::~TComparerClassFactory() = default;

// ---------------------------------------------------------------------------
// TDatabaseComparer

TDatabaseComparer::TDatabaseComparer() = default;

TDatabaseComparer::~TDatabaseComparer() {
  // the server's class frees its items in its own destructor; these are
  // what is left
  FDatabaseItem.reset();
  FCompareOptions.reset();
}

TComparerClassFactory *TDatabaseComparer::Factory() {
  if (!FFactory)
    FFactory = CreateFactory();
  return FFactory.get();
}

TdbcObjectTypeSet *TDatabaseComparer::ObjectTypeSet() {
  if (!FObjectTypeSet)
    FObjectTypeSet = CreateObjectTypeSet();
  return FObjectTypeSet.get();
}

std::unique_ptr<TdbcObjectTypeSet> TDatabaseComparer::CreateObjectTypeSet() {
  return std::make_unique<TdbcObjectTypeSet>();
}

void TDatabaseComparer::FreeCompareItems() {
  // The root item goes first: its destructor calls into the options to clear their back pointer,
  // so they must still exist.
  FDatabaseItem.reset();
  FCompareOptions.reset();
}

// Takes the target before the source. The two lists run in parallel, and either object of a pair
// may be null when it exists on one side only.
void TDatabaseComparer::AddCompareObject(TMetaObject *target, TMetaObject *source) {
  FTargetObjects.append(target);
  FSourceObjects.append(source);
}

void TDatabaseComparer::ClearCompareObjectList() {
  FTargetObjects.clear();
  FSourceObjects.clear();
}

void TDatabaseComparer::PrepareSide(TManagerDatabase *database, bool deserialized, bool project,
                                    const TNotifyEvent &onConnect) {
  if (!database)
    throw EDbComparerError(QStringLiteral("The database to compare is not assigned"));
  // A deserialized side is put to work offline and is not connected here. One that comes from a
  // project is not marked as refreshed.
  if (deserialized) {
    if (!project)
      database->SetDbRefreshed(true);
    database->SetWorkOffline(true);
  } else if (!database->Active()) {
    // The handler runs just before connecting, and not at all if the database is already active.
    if (onConnect)
      onConnect(this);
    database->Connect();
  }
}

void TDatabaseComparer::Compare() {
  // Results of an earlier run are discarded up front, so item pointers taken from it end here.
  FreeCompareItems();
  CreateCompareItems();
  TdbcDatabaseItem *root = FDatabaseItem.get();
  if (!root || !FCompareOptions)
    throw EDbComparerError(QStringLiteral("The comparer made no compare items"));
  if (!FCompareDatabaseObjects) {
    TdbcCompareCollectionsList *list = root->SubCollections();
    for (int i = 0; list && i < list->Count(); ++i)
      if (ObjectTypeSet()->InSet(list->GetItem(i)->ObjectType()))
        if (TdbcCompareOptionsCollection *c =
                FCompareOptions->GetItem(list->GetItem(i)->ObjectType()))
          c->SetEnabled(false);
  }
  root->CreateSubCollections();
  if (OnCollectionCount)
    OnCollectionCount(root->SubCollections() ? root->SubCollections()->Count() : 0);
  FScript.Clear();
  // Both sides must be ready before RefreshDatabases, which may read from them. A side that is not
  // assigned raises an error here.
  PrepareSide(FSourceDatabase, FSourceIsDeserialized, FSourceIsProject, OnConnectSource);
  PrepareSide(FTargetDatabase, FTargetIsDeserialized, FTargetIsProject, OnConnectTarget);
  RefreshDatabases(FSourceDatabase, FTargetDatabase);
  root->SetSourceIsDeserialized(FSourceIsDeserialized);
  root->SetTargetIsDeserialized(FTargetIsDeserialized);
  // Dependency sorting is turned off only when both sides are deserialized; one live side is
  // enough to keep it on. BuildFinalScript reads this flag, so it has to be set before that call.
  FCompareOptions->SetUseDependency(!(FSourceIsDeserialized && FTargetIsDeserialized));
  // Assigned only when a handler exists, so one already set on the root item is not overwritten
  // with an empty one.
  if (OnComparingMessageLog)
    root->OnCompareCollection = OnComparingMessageLog;
  if (OnCalculatingDepsMessageLog)
    root->OnCalculateDep = OnCalculatingDepsMessageLog;
  {
    std::unique_ptr<TdbcDepsCalculator> calculator = root->CreateDepsCalculator();
    if (OnComparingObjects)
      OnComparingObjects(this);
    root->Compare();
    if (OnCalculateDeps)
      OnCalculateDeps(this);
    // Has to follow root->Compare, since the sort looks at which items have scripts and of what
    // type. The null sets make Execute load the pairs itself.
    calculator->Execute(FCompareType, nullptr, nullptr);
    root->BuildFinalScript(FCompareType, calculator.get());
  }
  root->CorrectSort();
  const TdbcFinalScriptList &final = root->FinalScript(FCompareType);
  for (int i = 0; i < final.Count(); ++i) {
    const QString &text = final.GetItem(i)->ScriptText();
    // Blank scripts are skipped before the separator is added, so the texts A, blank, B give A,
    // one empty entry, B.
    if (text.trimmed().isEmpty())
      continue;
    if (FScript.Count() > 0)
      FScript.Add(QString());
    FScript.Add(text);
  }
}

void TDatabaseComparer::RefreshDatabases(TManagerDatabase *, TManagerDatabase *) {
  // With a refresh handler or auto fill, the collections are filled from objects already at hand
  // instead of by root->Refresh. The handler runs first, so it can still add pairs or prepare the
  // databases.
  if (OnRefresh || FAutoFill) {
    if (OnRefresh)
      OnRefresh(this);
    FillCollections();
    return;
  }
  TdbcDatabaseItem *root = FDatabaseItem.get();
  root->RefreshSchemas();
  TdbcCompareCollectionsList *list = root->SubCollections();
  for (int i = 0; list && i < list->Count(); ++i) {
    TdbcCompareItemsCollection *c = list->GetItem(i);
    // Handler and direction are set before root->Refresh, so they are in place while the
    // collections load.
    c->OnFindObject = OnFindObject;
    c->SetIsSetDirection(true);
    c->SetCompareDirection(FCompareType);
  }
  TdbcLogEvent log;
  // Without a handler the log stays empty and Refresh does not build its messages. The handler
  // receives the comparer, not the text.
  if (OnRefreshLog)
    log = [this](const QString &) { OnRefreshLog(this); };
  root->Refresh(log);
}

void TDatabaseComparer::FillCollections() {
  TdbcCompareCollectionsList *list = FDatabaseItem->SubCollections();
  for (int i = 0; list && i < list->Count(); ++i) {
    TdbcCompareItemsCollection *c = list->GetItem(i);
    c->OnFindObject = OnFindObject;
    if (FAutoFill)
      FillFromPairs(c);
    else
      c->MatchItems(FCompareOptions.get());
    c->SetIsSetDirection(true);
    c->SetCompareDirection(FCompareType);
  }
}

void TDatabaseComparer::FillFromPairs(TdbcCompareItemsCollection *collection) {
  // Lists of unequal length cannot be paired up, so nothing is added at all.
  if (FSourceObjects.size() != FTargetObjects.size())
    return;
  for (int i = 0; i < FSourceObjects.size(); ++i) {
    TMetaObject *source = FSourceObjects.at(i);
    TMetaObject *target = FTargetObjects.at(i);
    TMetaObject *any = source ? source : target;
    // Called once per collection, this takes just the pairs whose class maps to the collection's
    // item class; the rest wait for their own collection. A pair with two nulls is ignored.
    if (!any || Factory()->MetaToDbcItemType(any->metaObject()) != collection->CompareItemClass())
      continue;
    TdbcCompareItem *item = collection->AddItem(source, target);
    TdbcCompareCollectionsList *subs = item->SubCollections();
    for (int j = 0; subs && j < subs->Count(); ++j) {
      subs->GetItem(j)->OnFindObject = OnFindObject;
      // The given pairs name top-level objects only, so their sub-items still have to be matched
      // up here.
      subs->GetItem(j)->MatchItems();
    }
  }
}

// ---------------------------------------------------------------------------
// TObjectsComparer

TObjectsComparer::TObjectsComparer() = default;

TObjectsComparer::~TObjectsComparer() {
  FreeItem();
}

TComparerClassFactory *TObjectsComparer::Factory() {
  if (!FFactory)
    FFactory = CreateFactory();
  return FFactory.get();
}

void TObjectsComparer::SetObject(TdbcWhose whose, TMetaObject *value) {
  // Null clears a side without any check. To switch both sides to another class, one has to be
  // cleared first, because a new object is checked against the one still set on the other side.
  if (value) {
    TMetaObject *other = FObjects[OtherSide(whose)];
    // Compares the exact class, so a derived class does not pass for its base. The throw comes
    // before the assignment, leaving the old object in place.
    if (other && other->metaObject() != value->metaObject())
      throw EDbComparerError(QStringLiteral("Type of source and target objects is mismatch"));
    if (!qobject_cast<TMetaCollection *>(value->Collection()))
      throw EDbComparerError(QStringLiteral("Collection object of comparison is not assigned"));
  }
  FObjects[whose] = value;
}

void TObjectsComparer::FreeItem() {
  // The property comparers are unbound first because they refer to the item. FItem belongs to
  // FCollection and goes with it.
  FPropertyComparer.Bind(nullptr, nullptr);
  FSubColPropertyComparer.Bind(nullptr, nullptr);
  FItem = nullptr;
  FCollection.reset();
}

TdbcObjectType TObjectsComparer::ObjectType() const {
  return FItem ? FItem->ObjectType() : otUnknown;
}

TdbcCompareCollectionsList *TObjectsComparer::Subcollections() const {
  return FItem ? FItem->SubCollections() : nullptr;
}

// Finds, for a side without the object, the collection where it would belong. A collection
// directly under the database is matched by class; otherwise a container of the same class, name
// and namespace is sought one level down. Null means there is no counterpart.
TMetaItemsCollection *TObjectsComparer::FindCollection(TMetaDatabase *database,
                                                       const QMetaObject *containerClass,
                                                       const QString &nameSpace,
                                                       const QString &name,
                                                       const QMetaObject *collectionClass) {
  if (!database)
    return nullptr;
  for (int i = 0; i < database->GetSubCollectionCount(); ++i) {
    TMetaCollection *sub = database->GetSubCollection(i);
    if (sub->metaObject() == collectionClass)
      return qobject_cast<TMetaItemsCollection *>(sub);
    for (int j = 0; j < sub->Count(); ++j) {
      auto *container = qobject_cast<TMetaObject *>(sub->TCollection::Items(j));
      // Names are compared exactly, including case.
      if (!container || container->metaObject() != containerClass || container->Name() != name ||
          container->NameSpace() != nameSpace)
        continue;
      for (int k = 0; k < container->GetSubCollectionCount(); ++k)
        if (container->GetSubCollection(k)->metaObject() == collectionClass)
          return qobject_cast<TMetaItemsCollection *>(container->GetSubCollection(k));
    }
  }
  return nullptr;
}

void TObjectsComparer::CreateCompareInfo() {
  // Starting from nothing means that an early return below leaves FItem null, which Compare takes
  // as nothing to do.
  FreeItem();
  TMetaObject *source = FObjects[hSource];
  TMetaObject *target = FObjects[hTarget];
  TMetaObject *any = source ? source : target;
  if (!any)
    return;
  const QMetaObject *compared = any->metaObject();
  TdbcCompareItemClass itemClass = Factory()->MetaToDbcItemType(compared);
  if (!itemClass)
    return;
  TdbcCompareCollectionClass collectionClass = GetItemsCollectionClass();
  if (!collectionClass)
    collectionClass = DbcCollectionClassOf<TdbcCompareItemsCollection>();
  FCollection.reset(collectionClass->Create(itemClass, nullptr));
  FCollection->SetCollectionClass(collectionClass);
  FCollection->SetObjectType(Factory()->MetaToDbcObjectType(compared));

  // A present object supplies its own collection. For a missing one, the container of the other
  // object is searched for in this side's database; the check on any above guarantees that the
  // other object exists.
  auto sideCollection = [&](TdbcWhose whose) -> TMetaItemsCollection * {
    if (FObjects[whose])
      return qobject_cast<TMetaItemsCollection *>(FObjects[whose]->Collection());
    TMetaObject *present = FObjects[OtherSide(whose)];
    TMetaObject *container = present->Container();
    const QObject *presentCollection = present->Collection();
    return FindCollection(FDatabases[whose], container ? container->metaObject() : nullptr,
                          container ? container->NameSpace() : QString(),
                          container ? container->Name() : QString(),
                          presentCollection ? presentCollection->metaObject() : nullptr);
  };
  FCollection->SetCollections(sideCollection(hSource), sideCollection(hTarget));

  FOptions = CreateCompareOptions();
  // These three settings override whatever CreateCompareOptions chose. They must be set before the
  // sub-items are matched, as MatchItems receives these options.
  FOptions->SetUseDependency(false);
  FOptions->SetCaseSensitive(true);
  FOptions->SetAnalyzeRenamedObjects(false);

  FItem = FCollection->AddItem(source, target);
  FPropertyComparer.Bind(FOptions->GetItem(FCollection->ObjectType()), FItem);
  if (TdbcCompareCollectionsList *subs = FItem->SubCollections())
    for (int i = 0; i < subs->Count(); ++i) {
      // Set before MatchItems so that the handler is available while matching.
      subs->GetItem(i)->OnFindObject = OnFindObject;
      subs->GetItem(i)->MatchItems(FOptions.get());
    }
}

TPropertyComparer *TObjectsComparer::GetSubColPropertyComparer(int subCollection, int item) {
  TdbcCompareCollectionsList *subs = Subcollections();
  if (!subs || subCollection < 0 || subCollection >= subs->Count())
    return nullptr;
  TdbcCompareItemsCollection *c = subs->GetItem(subCollection);
  if (item < 0 || item >= c->Count())
    return nullptr;
  TdbcCompareItem *sub = c->GetItem(item);
  if (!sub->GetMetaItem(hSource) && !sub->GetMetaItem(hTarget))
    return nullptr;
  // One comparer is reused for all sub-items: the next call rebinds it, so a pointer returned
  // earlier then shows the new item. FreeItem unbinds it.
  FSubColPropertyComparer.Bind(FOptions ? FOptions->GetItem(c->ObjectType()) : nullptr, sub);
  return &FSubColPropertyComparer;
}

void TObjectsComparer::Compare() {
  CreateCompareInfo();
  if (!FItem)
    return;
  try {
    FCollection->Compare(dTarget2Source, FOptions.get());
    // The item's own script comes first, then those of its sub-items in collection order.
    FScript = FItem->GetScript(dTarget2Source)->FullText();
    if (TdbcCompareCollectionsList *subs = FItem->SubCollections())
      for (int i = 0; i < subs->Count(); ++i) {
        TdbcCompareItemsCollection *c = subs->GetItem(i);
        for (int j = 0; j < c->Count(); ++j) {
          const QString text = c->GetItem(j)->GetScript(dTarget2Source)->FullText();
          if (text.isEmpty())
            continue;
          // Separates with a blank line only once there is text, so a main script "A" and a
          // sub-item script "B" give A, an empty line, B, while an empty main script leaves no gap
          // at the top.
          if (!FScript.isEmpty())
            FScript += QStringLiteral("\r\n\r\n");
          FScript += text.trimmed();
        }
      }
  } catch (...) {
    // Frees the half-compared item before passing the exception on, so the next run does not find
    // it.
    FreeItem();
    throw;
  }
  // Only FScript outlives the call; after this ObjectType gives otUnknown and Subcollections null
  // until CreateCompareInfo runs again.
  FreeItem();
}
