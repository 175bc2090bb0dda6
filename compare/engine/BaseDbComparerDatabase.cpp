/*
 * Runs the root of a database comparison: it refreshes, compares and counts through its
 * sub-collections, then gathers the items' scripts into one final list per direction. Refresh
 * fills the collections, Compare works on what they hold, and BuildFinalScript flattens the item
 * tree and copies scripts across. With dependencies on, scripts are emitted by position around a
 * sort driven by the calculator; otherwise they go out in collection order. The options decide
 * which kinds take part, and without options every kind counts as disabled.
 */
#include "compare/engine/BaseDbComparer.h"

#include "foundation/localization/MetaFrameworkServices.h"

// ---------------------------------------------------------------------------
// TdbcDatabaseItem

TdbcDatabaseItem::TdbcDatabaseItem(TManagerDatabase *source, TManagerDatabase *target,
                                   TdbcCompareOptions *options)
    : TdbcCompareItem(nullptr), FCompareOptions(options) {
  if (FCompareOptions)
    FCompareOptions->SetDBItem(this);
  SetMetaItem(hSource, source);
  SetMetaItem(hTarget, target);
}

TdbcDatabaseItem::~TdbcDatabaseItem() {
  // The options may have been handed to another root item since, so the back pointer is cleared
  // only while it still names this one.
  if (FCompareOptions && FCompareOptions->DBItem() == this)
    FCompareOptions->SetDBItem(nullptr);
  FTagScripts.clear();
  for (TdbcFinalScriptList &list : FFinalScript)
    list.Clear();
}

TManagerDatabase *TdbcDatabaseItem::Database(TdbcWhose whose) const {
  return qobject_cast<TManagerDatabase *>(GetMetaItem(whose));
}

namespace {
// Adds up one figure over the direct sub-collections. A null list gives 0, so the counters below
// work before any sub-collections exist.
template <class F> int SumOver(const TdbcCompareCollectionsList *list, F count) {
  int total = 0;
  for (int i = 0; list && i < list->Count(); ++i)
    total += count(list->GetItem(i));
  return total;
}
} // namespace

int TdbcDatabaseItem::DifferentCount() const {
  return SumOver(SubCollections(), [](auto *c) { return c->DifferentCount(); });
}

int TdbcDatabaseItem::IdentcalCount() const {
  return SumOver(SubCollections(), [](auto *c) { return c->IdenticalCount(); });
}

int TdbcDatabaseItem::OnlySourceCount() const {
  return SumOver(SubCollections(), [](auto *c) { return c->OnlySourceCount(); });
}

int TdbcDatabaseItem::OnlyTargetCount() const {
  return SumOver(SubCollections(), [](auto *c) { return c->OnlyTargetCount(); });
}

int TdbcDatabaseItem::DifferencesCount(TdbcDifferenceType state) const {
  return SumOver(SubCollections(), [state](auto *c) { return c->DifferencesCount(state); });
}

int TdbcDatabaseItem::TotalCount() const {
  return SumOver(SubCollections(), [](auto *c) { return c->TotalCount(); });
}

// The lambda may capture by reference because SumOver runs it before this call returns and keeps
// no copy.
int TdbcDatabaseItem::DynamicInfo(const QString &schema, TdbcDifferenceType state,
                                  bool countIdentical) const {
  return SumOver(SubCollections(),
                 [&](auto *c) { return c->DynamicCount(schema, state, countIdentical); });
}

// Counts enabled entries in the options, not compared items; the result is 0 without options.
int TdbcDatabaseItem::GetEnabledCount() const {
  int n = 0;
  for (int i = 0; FCompareOptions && i < FCompareOptions->Count(); ++i)
    if (FCompareOptions->Get(i)->Enabled())
      ++n;
  return n;
}

// Gives an empty name when both databases share one, since it would not tell the sides apart. The
// match is exact: "sales" against "sales" yields nothing, "sales" against "Sales" yields the full
// name of the requested side.
QString TdbcDatabaseItem::GetDisplayName2(TdbcWhose whose) {
  TManagerDatabase *source = Database(hSource);
  TManagerDatabase *target = Database(hTarget);
  if (source && target && source->Name() == target->Name())
    return QString();
  TManagerDatabase *db = Database(whose);
  return db ? db->FullName(false, false) : TdbcCompareItem::GetDisplayName2(whose);
}

QString TdbcDatabaseItem::FullNameForView(TdbcWhose whose) {
  QString name = GetDisplayName2(whose);
  if (FCompareOptions && !FCompareOptions->RelSchema(whose).isEmpty())
    name += QLatin1Char('.') + FCompareOptions->RelSchema(whose);
  return name;
}

// One calculator serves both directions. Execute must come first, because each BuildFinalScript
// passes the finished calculator on to its sorting step.
void TdbcDatabaseItem::SortDependenciesByPositions() {
  std::unique_ptr<TdbcDepsCalculator> calculator = CreateDepsCalculator();
  calculator->Execute();
  BuildFinalScript(dSource2Target, calculator.get());
  BuildFinalScript(dTarget2Source, calculator.get());
}

TdbcCompareItem *TdbcDatabaseItem::FindSortedItem(const TdbcSortedItems &items,
                                                  TMetaObject *object) {
  // Items that exist on one side only store null in the lookup lists, so null must not be searched
  // for.
  if (!object)
    return nullptr;
  // The direction passed below only selects the side whose objects are searched. An object without
  // an owner database is looked up among the target objects.
  const bool inSource = object->OwnerDatabase() && object->OwnerDatabase() == Database(hSource);
  const int index = items.FindByObject(inSource ? dSource2Target : dTarget2Source, object);
  return index >= 0 ? items.Get(index) : nullptr;
}

// Walks outwards through the containers and prepends each name, stopping before the database
// itself. For a column C in table T of schema S, text grows from C to T.C to S.T.C.
void TdbcDatabaseItem::GetObjectFullPath(TMetaObject *object, QString &text) {
  text.clear();
  for (TMetaObject *o = object; o && !qobject_cast<TMetaDatabase *>(o); o = o->Container()) {
    const QString part = o->FullName(true, true);
    text = text.isEmpty() ? part : part + QLatin1Char('.') + text;
  }
}

void TdbcDatabaseItem::Refresh(const TdbcLogEvent &log, const TdbcObjectTypeSet *kinds) {
  // Drops a stop request left from an earlier run. Compare does not reset the flag, so a stop
  // during Refresh also keeps a following Compare from starting.
  SetTerminate(false);
  TdbcCompareCollectionsList *list = SubCollections();
  bool stopped = false;
  for (int i = 0; list && i < list->Count(); ++i) {
    if (Terminate()) {
      stopped = true;
      break;
    }
    TdbcCompareItemsCollection *c = list->GetItem(i);
    const bool enabled = FCompareOptions && FCompareOptions->IsKindEnabled(c->ObjectType());
    // Disabled kinds are emptied before the filter is looked at, so their old items go even when
    // the caller refreshes other kinds.
    if (!enabled) {
      c->ClearCollection();
      continue;
    }
    // A null or empty set means no filter. A kind left out by the filter keeps the items it
    // already has.
    if (kinds && !kinds->Empty() && !kinds->InSet(c->ObjectType()))
      continue;
    c->ClearCollection();
    if (log) {
      const TdbObjectInfo *info = ObjectInfoOrNull(c->ObjectType());
      log(info && !info->IdName.isEmpty()
              ? TranslateFmt(QStringLiteral("sAnalyzingObjects"),
                             QStringLiteral("Analyzing objects: %s"), {info->Name()}) +
                    QStringLiteral("... ")
              : QString());
    }
    // The log handler may have asked to stop. The collection was cleared above, so it then stays
    // empty rather than holding outdated items.
    if (!Terminate())
      c->Refresh(log);
  }
  // AfterRefresh sees only a complete pass; a stop at any point skips it.
  if (!stopped && !Terminate())
    AfterRefresh();
}

void TdbcDatabaseItem::Compare(const TdbcObjectTypeSet *kinds) {
  if (Terminate())
    return;
  TdbcCompareCollectionsList *list = SubCollections();
  for (int i = 0; list && i < list->Count(); ++i) {
    TdbcCompareItemsCollection *c = list->GetItem(i);
    if (kinds && !kinds->Empty() && !kinds->InSet(c->ObjectType()))
      continue;
    if (!FCompareOptions || !FCompareOptions->IsKindEnabled(c->ObjectType()) || c->AllExcluded())
      continue;
    if (Terminate())
      break;
    // Announced only for collections that are really compared. A stop requested in the handler
    // takes effect at the next collection, not this one.
    if (OnCompareCollection)
      OnCompareCollection(c->ObjectType());
    c->Compare();
  }
}

// ---------------------------------------------------------------------------
// Script assembly

void TdbcDatabaseItem::AddToFinalScript(TdbcItemScript *script, TdbcDirection direction) {
  // The flag keeps a script from entering the list twice when several emit steps reach it.
  if (!script || script->InFinalScript())
    return;
  auto text = std::make_unique<TdbcBaseScript>(script->CompareItem());
  text->SetScriptText(script->ScriptText());
  FFinalScript[direction].Add(std::move(text));
  script->SetInFinalScript(true);
}

void TdbcDatabaseItem::CollectItems(TdbcCompareCollectionsList *collections, TdbcSortedItems &items,
                                    const TdbcObjectTypeSet *kinds) {
  // Depth first, each item ahead of its sub-items: table T with columns C1 and C2, then table U,
  // gives T, C1, C2, U. Skipping a collection also skips everything beneath it. The output is
  // appended to, not cleared.
  for (int i = 0; collections && i < collections->Count(); ++i) {
    TdbcCompareItemsCollection *c = collections->GetItem(i);
    if (kinds && !kinds->Empty() && !kinds->InSet(c->ObjectType()))
      continue;
    if (!FCompareOptions || !FCompareOptions->IsKindEnabled(c->ObjectType()))
      continue;
    for (int j = 0; j < c->Count(); ++j) {
      TdbcCompareItem *item = c->GetItem(j);
      items.Add(item);
      CollectItems(item->SubCollections(), items, kinds);
    }
  }
}

// Scripts with a nonzero tag are passed over by the two emit methods below and wait here until
// EmitTaggedScripts asks for their owner and tag.
void TdbcDatabaseItem::CollectTagScripts(const TdbcSortedItems &items, TdbcDirection direction) {
  FTagScripts.clear();
  for (int i = 0; i < items.Count(); ++i) {
    const TdbcItemScriptList *list = items.Get(i)->GetScript(direction);
    for (int j = 0; j < list->Count(); ++j)
      if (list->GetItem(j)->Tag() != 0)
        FTagScripts.append(list->GetItem(j));
  }
}

void TdbcDatabaseItem::EmitScriptsAtPosition(const TdbcSortedItems &items,
                                             TdbcScriptPosition position, TdbcDirection direction) {
  for (int i = 0; i < items.Count(); ++i) {
    const TdbcItemScriptList *list = items.Get(i)->GetScript(direction);
    // The list's set of positions spares a walk through scripts that cannot match.
    if (!list->ScriptPositions().Contains(position))
      continue;
    for (int j = 0; j < list->Count(); ++j) {
      TdbcItemScript *s = list->GetItem(j);
      if (s->ScriptPostion() == position && s->Tag() == 0)
        AddToFinalScript(s, direction);
    }
  }
}

void TdbcDatabaseItem::EmitItemScripts(TdbcScriptType type, TdbcCompareItem *item,
                                       TdbcDirection direction) {
  const TdbcItemScriptList *list = item->GetScript(direction);
  for (int j = 0; j < list->Count(); ++j) {
    TdbcItemScript *s = list->GetItem(j);
    // Scripts at other positions and tagged scripts are left to their own emit methods.
    if (s->ScriptType() == type && s->ScriptPostion() == spNormal && s->Tag() == 0)
      AddToFinalScript(s, direction);
  }
}

void TdbcDatabaseItem::EmitTaggedScripts(TdbcDirection direction, TdbcCompareItem *owner, int tag) {
  // Runs backwards because removeAt shifts the later entries. Matches therefore come out last
  // collected first: of a, b, c with a and c matching, c is emitted before a.
  for (int i = int(FTagScripts.size()) - 1; i >= 0; --i) {
    TdbcItemScript *s = FTagScripts.at(i);
    TdbcCompareItemsCollection *c = s->CompareItem() ? s->CompareItem()->Collection() : nullptr;
    if (c && c->OwnerItem() == owner && s->Tag() == tag) {
      AddToFinalScript(s, direction);
      FTagScripts.removeAt(i);
    }
  }
}

void TdbcDatabaseItem::BuildFinalScript(TdbcDirection direction, TdbcDepsCalculator *calculator) {
  // Emptying the list goes together with resetting the flags below: AddToFinalScript refuses a
  // script whose flag is still set, so a second build would otherwise come out empty.
  FFinalScript[direction].Clear();
  TdbcSortedItems items;
  CollectItems(SubCollections(), items);
  // every assembly starts afresh, whichever path the previous one took
  for (int i = 0; i < items.Count(); ++i) {
    const TdbcItemScriptList *list = items.Get(i)->GetScript(direction);
    for (int j = 0; j < list->Count(); ++j)
      list->GetItem(j)->SetInFinalScript(false);
  }
  // The tagged scripts must be gathered before the sorting steps run, and afresh for each
  // direction, as both share FTagScripts.
  CollectTagScripts(items, direction);
  if (FCompareOptions && FCompareOptions->UseDependency()) {
    BeforeSortDependenciesByPositions(direction, items);
    EmitScriptsAtPosition(items, spBeforeAll, direction);
    DoSortDependenciesByPositions(direction, items, calculator);
    EmitScriptsAtPosition(items, spAfterAll, direction);
    AfterSortDependenciesByPositions(direction, items);
    return;
  }
  // Without dependencies, position and tag play no part: every script follows the order in which
  // its item was collected.
  for (int i = 0; i < items.Count(); ++i) {
    const TdbcItemScriptList *list = items.Get(i)->GetScript(direction);
    for (int j = 0; j < list->Count(); ++j)
      AddToFinalScript(list->GetItem(j), direction);
  }
}
