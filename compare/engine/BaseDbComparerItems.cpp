/*
 * Pairs of metadata objects, one from the source database and one from the target, are compared
 * property by property here, and the differences become SQL statements for either direction.
 * Compare() briefly writes the wanted values onto the receiving object so that the object itself
 * can script the change, then puts the old values back. Statements go into one list per direction,
 * and each list owns its entries. Items form a tree through their collections, and options are
 * found by climbing to the database item at the root. Reading, testing and assigning a property
 * all go through PropertyOperation().
 */
#include "compare/engine/BaseDbComparer.h"

#include "foundation/localization/MetaFrameworkServices.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString MissedText() {
  return TranslateResString(QStringLiteral("sMissed"), QStringLiteral("Missed"));
}

// Brings CRLF and LF to one form, so "a\r\nb" and "a\nb" count as the same comment. The text is
// taken by value because replace() changes it in place.
QString CommentForCompare(QString text) {
  return text.replace(kCrLf, QStringLiteral("\n"));
}

// Encodes a bool in the string result of PropertyOperation(): "T" for true, an empty string for
// false. PropertyIsEqual() tests only for emptiness.
QString Flag(bool value) {
  return value ? QStringLiteral("T") : QString();
}

} // namespace

// ---------------------------------------------------------------------------
// Statements

TdbcBaseScript::~TdbcBaseScript() = default;

TdbcItemScript::TdbcItemScript(TdbcCompareItem *item, const QString &text, TdbcScriptType type,
                               TdbcScriptPosition position, int tag)
    : TdbcBaseScript(item), FScriptType(type), FScriptPostion(position), FTag(tag) {
  // bodies and definitions come from the server with bare LF
  FScriptText = ScriptLineEnds(text);
}

TdbcItemScript *TdbcItemScriptList::Add(const QString &text, TdbcScriptType type,
                                        TdbcScriptPosition position, int tag) {
  return Insert(Count(), text, type, position, tag);
}

// Blank text adds nothing and returns null, so the result needs a check before use. The index is
// clamped: with 2 entries, -3 inserts at 0 and 99 at 2. The returned pointer does not own the
// statement, which lives until the list drops it.
TdbcItemScript *TdbcItemScriptList::Insert(int index, const QString &text, TdbcScriptType type,
                                           TdbcScriptPosition position, int tag) {
  if (text.trimmed().isEmpty())
    return nullptr;
  auto script = std::make_unique<TdbcItemScript>(FItem, text, type, position, tag);
  TdbcItemScript *added = script.get();
  FItems.insert(FItems.begin() + qBound(0, index, Count()), std::move(script));
  return added;
}

// Takes over a ready statement. Null or blank ones are dropped before the owner test, so a blank
// statement of another item raises no error. Any other must have been made for this list's item,
// or the call throws and the statement is destroyed with the parameter.
void TdbcItemScriptList::Add(std::unique_ptr<TdbcItemScript> script) {
  if (!script || script->ScriptText().trimmed().isEmpty())
    return;
  if (script->CompareItem() != FItem)
    throw EDbComparerError(QStringLiteral("AObject.FItem <> FItem"));
  FItems.push_back(std::move(script));
}

// Each statement is followed by two CRLFs, the last one included, so a non-empty result ends with
// a blank line.
QString TdbcItemScriptList::FullText() const {
  QString text;
  for (const auto &s : FItems)
    text += s->ScriptText() + kCrLf + kCrLf;
  return text;
}

TdbcScriptPositions TdbcItemScriptList::ScriptPositions() const {
  TdbcScriptPositions positions;
  for (const auto &s : FItems)
    positions.Include(s->ScriptPostion());
  return positions;
}

// ---------------------------------------------------------------------------
// TdbcCompareItem

TdbcCompareItem::TdbcCompareItem(TCollection *collection) : TCollectionItem(collection) {
  // Both lists are created with the item, which is why GetScript() results are used without a null
  // test.
  FScripts[dSource2Target] = std::make_unique<TdbcItemScriptList>(this);
  FScripts[dTarget2Source] = std::make_unique<TdbcItemScriptList>(this);
}

TdbcCompareItem::~TdbcCompareItem() {
  UnhookMetaItem(hSource);
  UnhookMetaItem(hTarget);
  FSubCollections.reset();
}

// Forgets the object on one side without deleting it. The connection has to go too, or the
// destroyed signal of the old object would later clear a pointer that by then refers to a new one.
void TdbcCompareItem::UnhookMetaItem(TdbcWhose whose) {
  if (FHooks[whose])
    QObject::disconnect(FHooks[whose]);
  FHooks[whose] = {};
  FMetaItems[whose] = nullptr;
}

// The item does not own the metadata objects, so it listens for their destruction and falls back
// to null instead of keeping a dangling pointer. Setting the same object again does nothing, which
// keeps it to one connection per side. Null just detaches the side.
void TdbcCompareItem::SetMetaItem(TdbcWhose whose, TMetaObject *object) {
  if (FMetaItems[whose] == object)
    return;
  UnhookMetaItem(whose);
  FMetaItems[whose] = object;
  if (object)
    FHooks[whose] = QObject::connect(object, &QObject::destroyed, this, [this, whose] {
      FMetaItems[whose] = nullptr;
      FHooks[whose] = {};
    });
}

// Translates a side into the direction of the script: the relative target is the object that
// receives the changes. For dTarget2Source, asking for hTarget returns FMetaItems[hSource]. The
// result is null when that side is missing.
TMetaObject *TdbcCompareItem::GetRelativeMetaItem(TdbcWhose whose, TdbcDirection direction) const {
  return FMetaItems[direction == dSource2Target ? whose : OtherSide(whose)];
}

TdbcItemScriptList *TdbcCompareItem::GetScript(TdbcDirection direction) const {
  return FScripts[direction].get();
}

// An object found only in the source is created when scripting source to target and removed in the
// opposite direction. An identical pair gives atUnknown, as it calls for no action.
TdbcActionType TdbcCompareItem::GetActionType(TdbcDirection direction) const {
  switch (FDiffType) {
  case dtpDifferent:
    return atModify;
  case dtpUniqueSource:
    return direction == dSource2Target ? atCreate : atRemove;
  case dtpUniqueTarget:
    return direction == dSource2Target ? atRemove : atCreate;
  default:
    return atUnknown;
  }
}

TdbcCompareItemsCollection *TdbcCompareItem::Collection() const {
  return qobject_cast<TdbcCompareItemsCollection *>(TCollectionItem::Collection());
}

TdbcObjectType TdbcCompareItem::ObjectType() const {
  TdbcCompareItemsCollection *c = Collection();
  return c ? c->ObjectType() : otUnknown;
}

int TdbcCompareItem::ObjectTypeIconIndex() const {
  const TdbObjectInfo *info = ObjectInfoOrNull(ObjectType());
  return info ? info->ItemIconIndex : -1;
}

// Goes up one level only, to the collection holding the item that owns this item's collection.
// Without such an owner the result is null.
TdbcCompareItemsCollection *TdbcCompareItem::TopCollection() const {
  TdbcCompareItemsCollection *c = Collection();
  TdbcCompareItem *owner = c ? c->OwnerItem() : nullptr;
  return owner ? owner->Collection() : nullptr;
}

// Uses the stored root if there is one. Otherwise it climbs from item to collection to owner item,
// starting with this item, so a database item finds itself. A chain that ends without a database
// item gives null, and RootOptions() then gives null as well.
TdbcDatabaseItem *TdbcCompareItem::DatabaseItem() const {
  if (FDatabaseItem)
    return FDatabaseItem;
  const TdbcCompareItem *item = this;
  while (item) {
    if (auto *root = qobject_cast<TdbcDatabaseItem *>(const_cast<TdbcCompareItem *>(item)))
      return root;
    TdbcCompareItemsCollection *c = item->Collection();
    item = c ? c->OwnerItem() : nullptr;
  }
  return nullptr;
}

TdbcCompareOptions *TdbcCompareItem::RootOptions() const {
  TdbcDatabaseItem *root = DatabaseItem();
  return root ? root->CompareOptions() : nullptr;
}

// The source object names the pair when both sides exist, so a renamed object appears under its
// source name. An object inside another gets its container as a prefix, in the form
// container.name, but a database is left out as a container.
QString TdbcCompareItem::UniName() const {
  TMetaObject *obj = FMetaItems[hSource] ? FMetaItems[hSource] : FMetaItems[hTarget];
  if (!obj)
    return QString();
  QString name = obj->FullName(false, false);
  TMetaObject *container = obj->Container();
  if (container && !qobject_cast<TMetaDatabase *>(container))
    name = container->FullName(false, false) + QLatin1Char('.') + name;
  return name;
}

QString TdbcCompareItem::UniNamespace() const {
  if (FMetaItems[hSource])
    return FMetaItems[hSource]->NameSpace();
  if (FMetaItems[hTarget])
    return FMetaItems[hTarget]->NameSpace();
  return QString();
}

QString TdbcCompareItem::DifferenceTypeAsString() const {
  switch (FDiffType) {
  case dtpIdentical:
    return TranslateResString(QStringLiteral("sIdentical"), QStringLiteral("Identical"));
  case dtpDifferent:
    return TranslateResString(QStringLiteral("sDifferent"), QStringLiteral("Different"));
  case dtpUniqueSource:
    return TranslateResString(QStringLiteral("sUniqueSource"), QStringLiteral("Unique Source"));
  case dtpUniqueTarget:
    return TranslateResString(QStringLiteral("sUniqueTarget"), QStringLiteral("Unique Target"));
  default:
    return TranslateResString(QStringLiteral("sNone"), QStringLiteral("(none)"));
  }
}

// Compares one pair and scripts the change for the relative target, which must exist because it is
// dereferenced at once. For each differing property the target's old value is saved on a scratch
// object and the source value is written to the target. With A on the source and B on the target,
// scratch receives B, the target becomes A, the statement is built from that, and restore() writes
// B back. An excluded item returns at once and keeps its earlier results.
void TdbcCompareItem::Compare(TdbcDirection direction, TdbcCompareOptions *options) {
  if (Excluded())
    return;
  if (!options)
    options = RootOptions();
  if (!options)
    throw EDbComparerError(QStringLiteral("The compare item has no compare options"));
  BeforeCompare(direction);
  QString schema;
  // This is the schema of the receiving side, which a recreated object has to carry. It stays
  // empty unless both schema names are set.
  if (options->Schema2Schema())
    schema = direction == dTarget2Source ? options->SourceSchema() : options->TargetSchema();

  FDiffPropertiesList.Clear();
  TMetaObject *relTarget = GetRelativeMetaItem(hTarget, direction);
  // Changes recorded before this run must not end up in the statement built from the target below.
  relTarget->SetModified(false);
  FDiffType = dtpIdentical;

  TdbcCompareOptionsCollection *kindOptions = options->GetItem(ObjectType());
  TdbcCompareItemsCollection *collection = Collection();
  TMetaObject *scratch = collection ? collection->GetTmpMetaItem(relTarget) : nullptr;
  bool targetChanged = false;
  // Puts the saved values back onto the target, also when scripting failed.
  auto restore = [&] {
    if (!targetChanged || !kindOptions)
      return;
    for (int i = 0; i < FDiffPropertiesList.Count(); ++i) {
      const TdbcPropertyIndex p = FDiffPropertiesList.GetItem(i);
      const TdbcCompareOption *option = kindOptions->GetItemByIndex(p);
      // Read-only options were never written to the target, so there is nothing to put back for
      // them.
      if (option && !option->IsReadOnly() && scratch)
        PropertyOperation(poAssign, scratch, relTarget, p);
    }
    relTarget->SetModified(false);
    if (scratch) // its recorded changes would only pile up
      scratch->SetModified(false);
  };
  try {
    for (int i = 0; kindOptions && i < kindOptions->Count(); ++i) {
      const TdbcCompareOption *option = kindOptions->GetItem(i);
      if (!option->Enabled() || PropertyIsEqual(option->PropertyIndex()))
        continue;
      // A read-only option is reported as a difference but not applied. If only such options
      // differ, targetChanged stays false and no statement is made.
      if (!option->IsReadOnly()) {
        // The old value has to be saved before PropertyAssign() overwrites it, because restore()
        // takes it from scratch.
        if (scratch)
          PropertyOperation(poAssign, relTarget, scratch, option->PropertyIndex());
        PropertyAssign(option->PropertyIndex(), direction);
        targetChanged = true;
      }
      FDiffType = dtpDifferent;
      FDiffPropertiesList.Add(option->PropertyIndex());
    }
    AfterPropertiesCompared();
    // kindOptions needs no null test here, since targetChanged can become true only inside the
    // loop, which requires it. The statements must be built before restore(), as they read the new
    // values from the target.
    if (targetChanged && kindOptions->GetGenerateScript(soAlter)) {
      if (NeedRecreate(direction)) {
        AddDropScript(relTarget, direction);
        AddCopyCreateScript(qobject_cast<TMetaItemsCollection *>(relTarget->Collection()),
                            relTarget, schema, direction);
      } else {
        AddAlterScript(relTarget, direction);
      }
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();

  if (!FSubCollections)
    return;
  // Children are compared after restore() has run on this item's target. A difference in any of
  // them makes this item dtpDifferent even when its own properties agree, so that state can go
  // with an empty FDiffPropertiesList.
  for (int i = 0; i < FSubCollections->Count(); ++i) {
    TdbcCompareItemsCollection *sub = FSubCollections->GetItem(i);
    if (!options->IsKindEnabled(sub->ObjectType()) || !IsSubCollectionComparable(sub))
      continue;
    sub->Compare(direction, options);
    if (sub->DifferentCount() + sub->OnlySourceCount() + sub->OnlyTargetCount() > 0)
      FDiffType = dtpDifferent;
  }
}

// A missing side counts as unequal. So does a property that PropertyOperation() does not handle,
// because that yields an empty string.
bool TdbcCompareItem::PropertyIsEqual(TdbcPropertyIndex property) {
  if (!FMetaItems[hSource] || !FMetaItems[hTarget])
    return false;
  return !PropertyOperation(poIsEqual, FMetaItems[hSource], FMetaItems[hTarget], property)
              .isEmpty();
}

QString TdbcCompareItem::PropertyValue(TdbcPropertyIndex property, TdbcWhose whose) {
  if (!FMetaItems[whose])
    return QString();
  return PropertyOperation(poGetValue, FMetaItems[whose], nullptr, property);
}

// Writes to the live object of the receiving side, so a caller that needs the old value must save
// it first, as Compare() does.
void TdbcCompareItem::PropertyAssign(TdbcPropertyIndex property, TdbcDirection direction) {
  PropertyOperation(poAssign, GetRelativeMetaItem(hSource, direction),
                    GetRelativeMetaItem(hTarget, direction), property);
}

QString TdbcCompareItem::ShortDisplayName(TdbcWhose whose, bool withSchema) {
  if (!FMetaItems[whose])
    return MissedText();
  return withSchema ? GetDisplayName2(whose) : FMetaItems[whose]->NameAndArg();
}

QString TdbcCompareItem::DiffPropertiesListStr() const {
  QStringList names;
  for (int i = 0; i < FDiffPropertiesList.Count(); ++i) {
    const TdbcPropertyInfo *info = PropertyInfoOrNull(FDiffPropertiesList.GetItem(i));
    names << (info ? info->Name() : QString());
  }
  return names.join(QStringLiteral(", "));
}

QString TdbcCompareItem::GetCommentString() {
  TdbcCompareOptions *options = RootOptions();
  if (!options || !options->AddComments())
    return QString();
  const TdbObjectInfo *info = ObjectInfoOrNull(ObjectType());
  QString text = QStringLiteral("-- ") + UniName() + QStringLiteral(" (") +
                 DifferenceTypeAsString() + QStringLiteral(", ") +
                 (info ? info->Name() : QString()) + QLatin1Char(')') + kCrLf;
  if (FDiffPropertiesList.Count() > 0)
    text += QStringLiteral("-- ") +
            TranslateResString(QStringLiteral("sDifferentProperties"),
                               QStringLiteral("Different properties")) +
            QStringLiteral(": ") + DiffPropertiesListStr() + kCrLf;
  return text;
}

// Without sub-collections the caller's set keeps its contents; otherwise they are replaced.
void TdbcCompareItem::FillSubcollectionsTypes(TdbcObjectTypeSet &kinds) const {
  if (!FSubCollections)
    return;
  kinds.Clear();
  for (int i = 0; i < FSubCollections->Count(); ++i)
    kinds.Add(FSubCollections->GetItem(i)->ObjectType());
}

void TdbcCompareItem::Assign(TPersistent *source) {
  auto *src = qobject_cast<TdbcCompareItem *>(source);
  if (!src) {
    TCollectionItem::Assign(source);
    return;
  }
  SetMetaItem(hSource, src->FMetaItems[hSource]);
  SetMetaItem(hTarget, src->FMetaItems[hTarget]);
  FDiffType = src->FDiffType;
  FDiffPropertiesList = src->FDiffPropertiesList;
  if (src->FSubCollections) {
    CreateSubCollections();
    // The list empties itself before copying, so whatever CreateSubCollections() put there does
    // not stay beside the copies.
    FSubCollections->Assign(src->FSubCollections.get());
  } else {
    FSubCollections.reset();
  }
  for (TdbcDirection d : {dSource2Target, dTarget2Source}) {
    FScripts[d]->Clear();
    const TdbcItemScriptList *from = src->FScripts[d].get();
    for (int i = 0; i < from->Count(); ++i) {
      const TdbcItemScript *s = from->GetItem(i);
      // Statements are rebuilt from their text and not shared, because each one is tied to the
      // item it was made for.
      FScripts[d]->Add(s->ScriptText(), s->ScriptType(), s->ScriptPostion(), s->Tag());
    }
  }
}

QString TdbcCompareItem::GetDefinition(TdbcWhose whose) {
  return FMetaItems[whose] ? FMetaItems[whose]->Definition() : QString();
}

// The drop runs in a different phase from the create: spBeforeAll becomes spAfterAll, spNormal
// becomes spBeforeAll, and spAfterAll becomes spNormal. The old name is used because Compare() may
// already have written a new name onto the object.
void TdbcCompareItem::AddDropScript(TMetaObject *object, TdbcDirection direction) {
  if (!object)
    return;
  TdbcScriptPosition position = spBeforeAll;
  switch (GetCreateScriptPosition()) {
  case spBeforeAll:
    position = spAfterAll;
    break;
  case spNormal:
    position = spBeforeAll;
    break;
  case spAfterAll:
    position = spNormal;
    break;
  }
  GetScript(direction)->Add(object->GetDropSQL(object->GetOldName()), soDrop, position,
                            GetDropScriptTag());
}

void TdbcCompareItem::AddAlterScript(TMetaObject *object, TdbcDirection direction) {
  GetScript(direction)->Add(object->Script(), soAlter, spNormal, GetAlterScriptTag());
}

void TdbcCompareItem::AddCreateScript(TMetaObject *object, TdbcDirection direction) {
  GetScript(direction)->Add(object->Script(), soCreate, GetCreateScriptPosition(),
                            GetCreateScriptTag());
}

// Scripts the creation from a temporary copy, so the schema change is made on the copy and not on
// the object passed in. A missing collection or object means no statement.
void TdbcCompareItem::AddCopyCreateScript(TMetaItemsCollection *collection, TMetaObject *object,
                                          const QString &schema, TdbcDirection direction) {
  if (!collection || !object)
    return;
  // The copy is a pending creation in the owner's collection: afterwards the
  // owner must not keep a reference to it among its pending changes.
  TMetaObject *owner = collection->OwnerObject();
  if (qobject_cast<TMetaDatabase *>(owner))
    owner = nullptr;
  // Has to be read before CreateMetaCopy(), since adding the copy can mark the owner as modified.
  // The flag is cleared afterwards only if the owner had no changes of its own.
  const bool ownerWasModified = owner && owner->Modified();
  TMetaObject *copy = CreateMetaCopy(collection);
  auto release = [&] {
    if (owner) {
      // The entries go before the copy is deleted, so the owner's change list is not left pointing
      // at freed memory.
      owner->ModifyList().RemoveSubItemEntries(copy);
      if (!ownerWasModified)
        owner->SetModified(false);
    }
    delete copy;
  };
  try {
    copy->Assign(object);
    const TdbcObjectType kind = ObjectType();
    if (!schema.isEmpty() && kind != otFieldList && kind != otViewFieldList) {
      TdbcCompareOptions *options = RootOptions();
      // Works out which schema is being replaced: the one of the pair that is not the new one.
      // With source A and target B, schema B replaces A, and schema A replaces B.
      QString oldSchema = options ? options->SourceSchema() : QString();
      if (options && schema == oldSchema)
        oldSchema = options->TargetSchema();
      copy->SetNameSpace(schema);
      ChangeObjectSchema(copy, oldSchema, schema);
    }
    AddCreateScript(copy, direction);
  } catch (...) {
    release();
    throw;
  }
  release();
}

QString TdbcCompareItem::GetDisplayName2(TdbcWhose whose) {
  if (!FMetaItems[whose])
    return MissedText();
  return FMetaItems[whose]->FullName(false, true);
}

// One system object on either side is enough. A missing side is skipped, because qobject_cast of
// null gives null.
bool TdbcCompareItem::IsSystem() const {
  for (TMetaObject *obj : FMetaItems)
    if (auto *item = qobject_cast<TMetaItem *>(obj); item && item->System())
      return true;
  return false;
}

// Puts a warning at the head of the list if it holds at least one create or drop; a list of alters
// alone stays as it is. The warning copies the type and position of the first statement so that it
// is placed in the same phase.
void TdbcCompareItem::MarkCircularDependency(TdbcDirection direction,
                                             const QList<TdbcCompareItem *> &,
                                             TdbcDepsCalculatorItems *) {
  TdbcItemScriptList *list = GetScript(direction);
  bool createOrDrop = false;
  for (int i = 0; i < list->Count(); ++i)
    if (list->GetItem(i)->ScriptType() != soAlter)
      createOrDrop = true;
  if (!createOrDrop)
    return;
  const TdbcItemScript *first = list->GetItem(0);
  list->Insert(
      0,
      QStringLiteral("-- !!! The object has a circular dependency. Need correction script") + kCrLf,
      first->ScriptType(), first->ScriptPostion(), 0);
}

TMetaObject *TdbcCompareItem::CreateMetaCopy(TMetaItemsCollection *collection) {
  return collection->Add();
}

std::unique_ptr<TdbcCompareCollectionsList> TdbcCompareItem::CreateCollectionsList() {
  return std::make_unique<TdbcCompareCollectionsList>(this);
}

void TdbcCompareItem::CreateSubCollections() {
  if (!FSubCollections)
    FSubCollections = CreateCollectionsList();
  else
    FSubCollections->Clear();
}

// The result depends on the operation: the value for poGetValue, a Flag() for poIsEqual and an
// empty string for poAssign. Reading a value leaves target unused, so it may be null then; the
// other two operations need both objects.
QString TdbcCompareItem::PropertyOperation(TdbcPropertyOperation operation, TMetaObject *source,
                                           TMetaObject *target, TdbcPropertyIndex property) {
  TdbcDatabaseItem *root = DatabaseItem();
  // Names are compared with case when no root options can be found.
  const bool caseSensitive =
      !root || !root->CompareOptions() || root->CompareOptions()->CaseSensitive();
  switch (property) {
  case piComment:
    switch (operation) {
    case poGetValue:
      return source->Comment();
    case poIsEqual:
      return Flag(CommentForCompare(source->Comment()) == CommentForCompare(target->Comment()));
    case poAssign:
      target->SetComment(source->Comment());
      return QString();
    }
    break;
  case piName:
    switch (operation) {
    case poGetValue:
      return source->Name();
    case poIsEqual:
      return Flag(caseSensitive ? source->Name() == target->Name()
                                : source->Name().toLower() == target->Name().toLower());
    case poAssign:
      // When case is ignored, "Orders" and "ORDERS" are the same name, so the target keeps its own
      // spelling and is not renamed.
      if (caseSensitive || source->Name().toLower() != target->Name().toLower())
        target->SetName(source->Name());
      return QString();
    }
    break;
  case piNamespace:
    switch (operation) {
    case poGetValue:
      return source->NameSpace();
    case poIsEqual:
      return Flag(source->NameSpace() == target->NameSpace());
    case poAssign:
      target->SetNameSpace(source->NameSpace());
      return QString();
    }
    break;
  default:
    break;
  }
  return QString();
}

// ---------------------------------------------------------------------------
// TdbcCompareCollectionsList

TdbcCompareCollectionsList::TdbcCompareCollectionsList(TdbcCompareItem *owner) : FOwner(owner) {}

TdbcCompareCollectionsList::~TdbcCompareCollectionsList() {
  Clear();
}

void TdbcCompareCollectionsList::Clear() {
  FItems.clear();
}

// Copies the contents of value into the collection already at this index. The list does not take
// ownership of value.
void TdbcCompareCollectionsList::SetItem(int index, TdbcCompareItemsCollection *value) {
  GetItem(index)->Assign(value);
}

int TdbcCompareCollectionsList::IndexOf(TdbcObjectType kind) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i)->ObjectType() == kind)
      return i;
  return -1;
}

// A null collection class falls back to TdbcCompareItemsCollection. The class is stored on the new
// collection so that Assign() can later build the same type. The returned pointer still belongs to
// the list.
TdbcCompareItemsCollection *
TdbcCompareCollectionsList::Add(TdbcCompareItemClass itemClass,
                                TdbcCompareCollectionClass collectionClass,
                                TdbcCompareItem *owner) {
  if (!collectionClass)
    collectionClass = DbcCollectionClassOf<TdbcCompareItemsCollection>();
  std::unique_ptr<TdbcCompareItemsCollection> c(collectionClass->Create(itemClass, owner));
  c->SetCollectionClass(collectionClass);
  FItems.push_back(std::move(c));
  return FItems.back().get();
}

TdbcCompareItemsCollection *TdbcCompareCollectionsList::AddCollection(
    TdbcCompareItemClass itemClass, TdbcObjectType kind, TMetaItemsCollection *source,
    TMetaItemsCollection *target, TdbcCompareCollectionClass collectionClass) {
  TdbcCompareItemsCollection *c = Add(itemClass, collectionClass, FOwner);
  c->SetObjectType(kind);
  c->SetCollections(source, target);
  return c;
}

// The collections held so far are destroyed, so pointers to them go stale. The new ones belong to
// this list's own item, not to the owner of the source list.
void TdbcCompareCollectionsList::Assign(TPersistent *source) {
  auto *src = qobject_cast<TdbcCompareCollectionsList *>(source);
  if (!src) {
    TPersistent::Assign(source);
    return;
  }
  Clear();
  for (int i = 0; i < src->Count(); ++i) {
    TdbcCompareItemsCollection *from = src->GetItem(i);
    Add(from->CompareItemClass(), from->CollectionClass(), FOwner)->Assign(from);
  }
}

// ---------------------------------------------------------------------------
// TPropertyComparer

QString TPropertyComparer::GetName(int index) const {
  // Rows are the options of one object kind, so FOptions must be set and the index must lie within
  // it.
  return FOptions->GetItem(index)->Name();
}

QString TPropertyComparer::GetSourceValue(int index) const {
  return FItem ? FItem->PropertyValue(FOptions->GetItem(index)->PropertyIndex(), hSource)
               : QString();
}

QString TPropertyComparer::GetTargetValue(int index) const {
  return FItem ? FItem->PropertyValue(FOptions->GetItem(index)->PropertyIndex(), hTarget)
               : QString();
}
