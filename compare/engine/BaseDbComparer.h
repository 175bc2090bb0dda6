#pragma once

// The server-independent schema compare engine. A comparison pairs the
// objects of a source and a target database kind by kind (item collections
// of compare items under one root item), compares the pairs property by
// property under the compare options, and collects for each direction the
// statements that bring one side in line with the other. The engine never
// writes DDL itself: it copies the differing properties onto the metadata
// object of the side to be changed, takes that object's pending change
// script and restores the object. The statements are then put in dependency
// order and assembled into one final script per direction.
//
// A server specialises the options (its kinds and properties), the compare
// item classes, the root item (its collections, its calculator and the order
// of its ordinary statements) and the class factory of the drivers.

#include "compare/engine/DbComparerTypes.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TdbcCompareOptions;
class TdbcCompareOptionsCollection;
class TdbcCompareItem;
class TdbcCompareItemsCollection;
class TdbcCompareCollectionsList;
class TdbcDatabaseItem;
class TdbcDepsCalculator;
class TdbcDepsCalculatorItems;
class TdbcSortedItems;
class TComparerClassFactory;

// ---------------------------------------------------------------------------
// Sides, directions, states and statements

enum TdbcWhose { hSource, hTarget };
// dSource2Target: statements that make the target like the source (they run
// on the target); dTarget2Source the reverse.
enum TdbcDirection { dSource2Target, dTarget2Source };
enum TdbcDifferenceType {
  dtpIdentical,
  dtpDifferent,
  dtpUniqueSource,
  dtpUniqueTarget,
  dtpNotCompared
};
enum TdbcScriptType { soCreate, soAlter, soDrop };
enum TdbcScriptPosition { spBeforeAll, spNormal, spAfterAll };
enum TdbcActionType { atCreate, atRemove, atModify, atUnknown };
enum TdbcPropertyOperation { poGetValue, poIsEqual, poAssign };
enum TdbcCollectionState { csRefreshed, csRefreshing, csNotRefreshed };

class TdbcScriptPositions {
public:
  void Include(TdbcScriptPosition p) { FBits |= 1u << p; }
  bool Contains(TdbcScriptPosition p) const { return FBits & (1u << p); }

private:
  unsigned FBits = 0;
};

inline TdbcWhose OtherSide(TdbcWhose whose) {
  return whose == hSource ? hTarget : hSource;
}

// One text of a final script; its setter trims blanks and line breaks.
class TdbcBaseScript {
public:
  explicit TdbcBaseScript(TdbcCompareItem *item) : FCompareItem(item) {}
  virtual ~TdbcBaseScript();
  const QString &ScriptText() const { return FScriptText; }
  void SetScriptText(const QString &text) { FScriptText = text.trimmed(); }
  TdbcCompareItem *CompareItem() const { return FCompareItem; }

protected:
  QString FScriptText;

private:
  TdbcCompareItem *FCompareItem;
};

// One statement of a compare item; its text is kept as given.
class TdbcItemScript : public TdbcBaseScript {
public:
  TdbcItemScript(TdbcCompareItem *item, const QString &text, TdbcScriptType type = soCreate,
                 TdbcScriptPosition position = spNormal, int tag = 0);
  TdbcScriptType ScriptType() const { return FScriptType; }
  TdbcScriptPosition ScriptPostion() const { return FScriptPostion; }
  bool InFinalScript() const { return FInFinalScript; }
  void SetInFinalScript(bool value) { FInFinalScript = value; }
  int Tag() const { return FTag; }

private:
  TdbcScriptType FScriptType;
  TdbcScriptPosition FScriptPostion;
  bool FInFinalScript = false;
  int FTag;
};

// The statements of one compare item for one direction.
class TdbcItemScriptList {
public:
  explicit TdbcItemScriptList(TdbcCompareItem *item) : FItem(item) {}
  TdbcCompareItem *CompareItem() const { return FItem; }
  // A text that is empty after trimming is ignored; nullptr then.
  TdbcItemScript *Add(const QString &text, TdbcScriptType type, TdbcScriptPosition position,
                      int tag = 0);
  TdbcItemScript *Insert(int index, const QString &text, TdbcScriptType type,
                         TdbcScriptPosition position, int tag = 0);
  // Raises "AObject.FItem <> FItem" for a statement of another item.
  void Add(std::unique_ptr<TdbcItemScript> script);
  int Count() const { return int(FItems.size()); }
  TdbcItemScript *GetItem(int index) const { return FItems.at(size_t(index)).get(); }
  // Every text followed by two CR LF pairs.
  QString FullText() const;
  TdbcScriptPositions ScriptPositions() const;
  void Clear() { FItems.clear(); }

private:
  TdbcCompareItem *FItem;
  std::vector<std::unique_ptr<TdbcItemScript>> FItems;
};

class TdbcFinalScriptList {
public:
  void Add(std::unique_ptr<TdbcBaseScript> script) { FItems.push_back(std::move(script)); }
  int Count() const { return int(FItems.size()); }
  TdbcBaseScript *GetItem(int index) const { return FItems.at(size_t(index)).get(); }
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TdbcBaseScript>> FItems;
};

using TScriptListArray = std::array<TdbcFinalScriptList, 2>; // by TdbcDirection

// ---------------------------------------------------------------------------
// Options

// A name filter: a comma list of file-name masks (always without regard to
// case) or of regular expressions searched anywhere in the name.
class TdbcFilter : public TPersistent {
  Q_OBJECT
public:
  TdbcFilter();
  ~TdbcFilter() override;

  const QString &Filter() const { return FFilter; }
  // Stores the text and rebuilds the patterns (upper case when the filter
  // is not case-sensitive at this moment).
  void SetFilter(const QString &value);
  bool IsCaseSensistive() const { return FIsCaseSensistive; }
  void SetIsCaseSensistive(bool value);
  bool IsRegExp() const { return FIsRegExp; }
  void SetIsRegExp(bool value);
  bool Enabled() const { return !FFilter.isEmpty(); }
  const QStringList &Patterns() const { return FPatterns; }
  // False for an empty value; true when a pattern matches or there is none.
  // A regular expression that does not compile raises EDbComparerError.
  bool Match(const QString &value) const;
  // Both flags, then the text.
  void Assign(TPersistent *source) override;

private:
  struct TCompiled;
  const TCompiled &Compiled() const;

  QString FFilter;
  bool FIsCaseSensistive = false;
  bool FIsRegExp = false;
  QStringList FPatterns;
  mutable std::shared_ptr<TCompiled> FCompiled;
};

// Whole-value match of a file-name mask ("*", "?", "[a-z]", "[!0-9]"),
// without regard to case.
bool DbcMatchesMask(const QString &value, const QString &mask);

class TdbcCompareOption : public TCollectionItem {
  Q_OBJECT
public:
  explicit TdbcCompareOption(TCollection *collection = nullptr);
  ~TdbcCompareOption() override;
  TdbcPropertyIndex PropertyIndex() const { return FPropertyIndex; }
  void SetPropertyIndex(TdbcPropertyIndex value) { FPropertyIndex = value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  bool DefaultValue() const { return FDefaultValue; }
  void SetDefaultValue(bool value) { FDefaultValue = value; }
  bool IsReadOnly() const { return FIsReadOnly; }
  void SetIsReadOnly(bool value) { FIsReadOnly = value; }
  QString Name() const;
  // The English name: the key of the option in the stored forms.
  QString DefaultName() const;
  // The description ensured when the option was added; it stays valid
  // whatever texts are installed later.
  void SetInfo(const TdbcPropertyInfo *info) { FInfo = info; }
  void Assign(TPersistent *source) override;

private:
  const TdbcPropertyInfo *FInfo = nullptr;
  TdbcPropertyIndex FPropertyIndex = piUnknown;
  bool FEnabled = true;
  bool FDefaultValue = true;
  bool FIsReadOnly = false;
};

// The options of one object kind.
class TdbcCompareOptionsCollection : public TCollection {
  Q_OBJECT
public:
  TdbcCompareOptionsCollection(TdbcCompareOptions *owner, TdbcObjectType kind,
                               const QString &fixedName = QString());
  ~TdbcCompareOptionsCollection() override;

  TdbcObjectType ObjectType() const { return FObjectType; }
  const QString &FixedName() const { return FFixedName; }
  bool IsEnabled() const { return FIsEnabled; }
  // The effective switch: off when the own switch or a parent kind's is off.
  bool Enabled() const;
  void SetEnabled(bool value) { FIsEnabled = value; }
  TdbcObjectType ParentCollection() const { return FParentCollection; }
  void SetParentCollection(TdbcObjectType value) { FParentCollection = value; }
  TdbcFilter *Filter() { return &FFilter; }
  const TdbcFilter *Filter() const { return &FFilter; }
  TStringList *ExcludeAlways() { return &FExcludeAlways; }
  const TStringList *ExcludeAlways() const { return &FExcludeAlways; }
  bool GetGenerateScript(TdbcScriptType type) const { return FGenerateScript[type]; }
  void SetGenerateScript(TdbcScriptType type, bool value) { FGenerateScript[type] = value; }
  TdbcCompareOptions *OwnerOptions() const { return FOwnerOptions; }
  // "%s Compare Options" with the kind's display name.
  QString Name() const;
  QString ObjectTypeName() const;

  TdbcCompareOption *Add() { return static_cast<TdbcCompareOption *>(TCollection::Add()); }
  void AddItems(const QList<TdbcPropertyIndex> &properties);
  void MarkReadOnly(const QList<TdbcPropertyIndex> &properties);
  TdbcCompareOption *GetItem(int index) const {
    return static_cast<TdbcCompareOption *>(Items(index));
  }
  TdbcCompareOption *GetItemByIndex(TdbcPropertyIndex property) const;
  bool FilterEnabled() const;
  // A regular expression that does not compile raises an error naming the kind.
  bool FilterMatch(const TMetaNamedItem *object) const;
  // Whether the exclude list holds the text (without regard to case).
  bool IsExcluded(const QString &name) const;
  void Assign(TPersistent *source) override;

private:
  const TdbcCompareOptionsCollection *SchemaCollection() const;
  bool MatchFilter(const TdbcFilter &filter, const QString &value) const;

  TdbcCompareOptions *FOwnerOptions;
  TdbcObjectType FObjectType;
  const TdbObjectInfo *FKindInfo;
  QString FFixedName;
  bool FIsEnabled = true;
  TdbcObjectType FParentCollection = otUnknown;
  TdbcFilter FFilter;
  TStringList FExcludeAlways;
  std::array<bool, 3> FGenerateScript{{true, true, true}};
};

// What a comparison looks at and produces. A server's class fills the kinds
// and properties in its constructor.
class TdbcCompareOptions : public TPersistent {
  Q_OBJECT
public:
  TdbcCompareOptions();
  ~TdbcCompareOptions() override;

  int Count() const { return int(FItems.size()); }
  int Capacity() const { return FCapacity; }
  void SetCapacity(int value) { FCapacity = value; }
  const QString &SourceSchema() const { return FSourceSchema; }
  void SetSourceSchema(const QString &value) { FSourceSchema = value; }
  const QString &TargetSchema() const { return FTargetSchema; }
  void SetTargetSchema(const QString &value) { FTargetSchema = value; }
  bool UseDependency() const { return FUseDependency; }
  void SetUseDependency(bool value) { FUseDependency = value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool value) { FCaseSensitive = value; }
  bool AnalyzeRenamedObjects() const { return FAnalyzeRenamedObjects; }
  void SetAnalyzeRenamedObjects(bool value) { FAnalyzeRenamedObjects = value; }
  bool AddComments() const { return FAddComments; }
  void SetAddComments(bool value) { FAddComments = value; }
  TdbcDatabaseItem *DBItem() const { return FDBItem; }
  void SetDBItem(TdbcDatabaseItem *value) { FDBItem = value; }

  void Clear();
  TdbcCompareOptionsCollection *GetItem(TdbcObjectType kind) const;
  TdbcCompareOptionsCollection *Get(int index) const { return FItems.at(size_t(index)).get(); }
  void Put(int index, TdbcCompareOptionsCollection *value) { Get(index)->Assign(value); }
  TdbcCompareOptionsCollection *AddOptionsCollection(TdbcObjectType kind,
                                                     const QString &name = QString());
  virtual void AddItems(TdbcObjectType kind, const QList<TdbcPropertyIndex> &properties,
                        const QList<TdbcPropertyIndex> &readOnly = {});
  void SetDefaults(bool value, TdbcObjectType kind, const QList<TdbcPropertyIndex> &properties);
  void SetParentCollection(TdbcObjectType parent, const QList<TdbcObjectType> &children);
  virtual bool IsObjectTypeEnabledByDefault(TdbcObjectType kind) const;
  void Init();
  // Whether the kind takes part (false when the options hold no such kind).
  bool IsKindEnabled(TdbcObjectType kind) const;

  void Assign(TPersistent *source) override;
  // Missing keys and values that are no numbers give the defaults. The
  // exclude lists read the items there; the sections whose "Item_Count" is
  // no number, below zero or larger than the items there are returned.
  virtual QStringList LoadFromIniFile(TCustomIniFile *ini, const QString &section);
  virtual void SaveToIniFile(TCustomIniFile *ini, const QString &section);
  // The per-kind settings below HKEY_CURRENT_USER: key\<kind ordinal>.
  void LoadFromRegistry(const QString &key);
  void SaveToRegistry(const QString &key);

  const QString &RelSchema(TdbcWhose whose) const {
    return whose == hSource ? FSourceSchema : FTargetSchema;
  }
  // True when both schemas are set; otherwise empties both.
  bool Schema2Schema();

private:
  std::vector<std::unique_ptr<TdbcCompareOptionsCollection>> FItems;
  int FCapacity = 0;
  QString FSourceSchema, FTargetSchema;
  bool FUseDependency = true;
  bool FCaseSensitive = true;
  bool FAnalyzeRenamedObjects = true;
  bool FAddComments = false;
  TdbcDatabaseItem *FDBItem = nullptr;
};

// ---------------------------------------------------------------------------
// Classes of compare items and item collections

// Identifies a compare item class and makes its items.
struct TdbcItemClassInfo {
  TCollectionItemClass Create;
};
using TdbcCompareItemClass = const TdbcItemClassInfo *;
template <class T> TdbcCompareItemClass DbcItemClassOf() {
  static const TdbcItemClassInfo info{CollectionItemClassOf<T>()};
  return &info;
}

struct TdbcCollectionClassInfo {
  std::function<TdbcCompareItemsCollection *(TdbcCompareItemClass, TdbcCompareItem *)> Create;
};
using TdbcCompareCollectionClass = const TdbcCollectionClassInfo *;
template <class T> TdbcCompareCollectionClass DbcCollectionClassOf() {
  static const TdbcCollectionClassInfo info{
      [](TdbcCompareItemClass itemClass, TdbcCompareItem *owner) -> TdbcCompareItemsCollection * {
        return new T(itemClass, owner);
      }};
  return &info;
}

// ---------------------------------------------------------------------------
// Compare items

// One pair of metadata objects of one kind, or one object on one side only.
class TdbcCompareItem : public TCollectionItem {
  Q_OBJECT
public:
  explicit TdbcCompareItem(TCollection *collection = nullptr);
  ~TdbcCompareItem() override;

  TMetaObject *GetMetaItem(TdbcWhose whose) const { return FMetaItems[whose]; }
  // Hooks the object's destruction so that the reference never dangles.
  void SetMetaItem(TdbcWhose whose, TMetaObject *object);
  TMetaObject *GetRelativeMetaItem(TdbcWhose whose, TdbcDirection direction) const;
  TdbcItemScriptList *GetScript(TdbcDirection direction) const;
  TdbcActionType GetActionType(TdbcDirection direction) const;
  bool IsOnlySource() const { return FMetaItems[hSource] && !FMetaItems[hTarget]; }
  bool IsOnlyTarget() const { return !FMetaItems[hSource] && FMetaItems[hTarget]; }
  bool IsOnSourceAndTarget() const { return FMetaItems[hSource] && FMetaItems[hTarget]; }

  TdbcDifferenceType DiffType() const { return FDiffType; }
  void SetDiffType(TdbcDifferenceType value) { FDiffType = value; }
  const TdbcPropertiesList &DiffPropertiesList() const { return FDiffPropertiesList; }
  TdbcCompareCollectionsList *SubCollections() const { return FSubCollections.get(); }
  void SetExcluded(bool value) { FExcluded = value; }
  int ItemCount() const { return FItemCount; }
  void SetItemCount(int value) { FItemCount = value; }

  TdbcObjectType ObjectType() const;
  int ObjectTypeIconIndex() const;
  TdbcCompareItemsCollection *Collection() const;
  TdbcCompareItemsCollection *TopCollection() const;
  TdbcDatabaseItem *DatabaseItem() const;
  void SetDatabaseItem(TdbcDatabaseItem *value) { FDatabaseItem = value; }
  QString UniName() const;
  QString UniNamespace() const;
  QString DifferenceTypeAsString() const;
  QString Info() const { return DifferenceTypeAsString(); }

  // Nil options mean the root item's options.
  void Compare(TdbcDirection direction, TdbcCompareOptions *options = nullptr);
  bool PropertyIsEqual(TdbcPropertyIndex property);
  QString PropertyValue(TdbcPropertyIndex property, TdbcWhose whose);
  void PropertyAssign(TdbcPropertyIndex property, TdbcDirection direction);
  QString ShortDisplayName(TdbcWhose whose, bool withSchema);
  QString DiffPropertiesListStr() const;
  QString GetCommentString();
  void FillSubcollectionsTypes(TdbcObjectTypeSet &kinds) const;

  void Assign(TPersistent *source) override;
  virtual QString GetDefinition(TdbcWhose whose);
  virtual TdbcScriptPosition GetCreateScriptPosition() const { return spNormal; }
  virtual int GetCreateScriptTag() const { return 0; }
  virtual int GetDropScriptTag() const { return 0; }
  virtual int GetAlterScriptTag() const { return 0; }
  virtual void AddDropScript(TMetaObject *object, TdbcDirection direction);
  virtual void AddAlterScript(TMetaObject *object, TdbcDirection direction);
  virtual void AddCopyCreateScript(TMetaItemsCollection *collection, TMetaObject *object,
                                   const QString &schema, TdbcDirection direction);
  virtual void AddCreateScript(TMetaObject *object, TdbcDirection direction);
  virtual QString GetDisplayName2(TdbcWhose whose);
  virtual int TotalCount() const { return 1; }
  virtual bool IsSystem() const;
  virtual bool NeedRecreate(TdbcDirection) { return false; }
  virtual void AfterPropertiesCompared() {}
  virtual void ItemCompared(TdbcDirection) {}
  virtual void MarkCircularDependency(TdbcDirection direction,
                                      const QList<TdbcCompareItem *> &pending,
                                      TdbcDepsCalculatorItems *pairs);
  virtual TMetaObject *CreateMetaCopy(TMetaItemsCollection *collection);
  virtual void ChangeObjectSchema(TMetaObject *, const QString &, const QString &) {}
  virtual void BeforeCompare(TdbcDirection) {}
  virtual bool IsSubCollectionComparable(TdbcCompareItemsCollection *) { return true; }
  virtual bool Excluded() const { return FExcluded; }
  virtual std::unique_ptr<TdbcCompareCollectionsList> CreateCollectionsList();
  virtual bool IsSubCollectionsHolder() const = 0;
  // Creates (or empties) the sub-collections list; a holder adds its collections.
  virtual void CreateSubCollections();
  virtual QString PropertyOperation(TdbcPropertyOperation operation, TMetaObject *source,
                                    TMetaObject *target, TdbcPropertyIndex property);

protected:
  TdbcCompareOptions *RootOptions() const;

private:
  void UnhookMetaItem(TdbcWhose whose);

  std::array<TMetaObject *, 2> FMetaItems{{nullptr, nullptr}};
  std::array<QMetaObject::Connection, 2> FHooks;
  TdbcDifferenceType FDiffType = dtpNotCompared;
  TdbcPropertiesList FDiffPropertiesList;
  std::array<std::unique_ptr<TdbcItemScriptList>, 2> FScripts; // by TdbcDirection
  std::unique_ptr<TdbcCompareCollectionsList> FSubCollections;
  bool FExcluded = false;
  int FItemCount = 0;
  TdbcDatabaseItem *FDatabaseItem = nullptr;
};

// The item collections of one owner item, owned.
class TdbcCompareCollectionsList : public TPersistent {
  Q_OBJECT
public:
  explicit TdbcCompareCollectionsList(TdbcCompareItem *owner);
  ~TdbcCompareCollectionsList() override;

  TdbcCompareItem *OwnerItem() const { return FOwner; }
  void Clear();
  int Count() const { return int(FItems.size()); }
  TdbcCompareItemsCollection *GetItem(int index) const { return FItems.at(size_t(index)).get(); }
  void SetItem(int index, TdbcCompareItemsCollection *value);
  int IndexOf(TdbcObjectType kind) const;
  TdbcCompareItemsCollection *Add(TdbcCompareItemClass itemClass,
                                  TdbcCompareCollectionClass collectionClass,
                                  TdbcCompareItem *owner);
  virtual TdbcCompareItemsCollection *
  AddCollection(TdbcCompareItemClass itemClass, TdbcObjectType kind, TMetaItemsCollection *source,
                TMetaItemsCollection *target, TdbcCompareCollectionClass collectionClass = nullptr);
  void Assign(TPersistent *source) override;

private:
  TdbcCompareItem *FOwner;
  std::vector<std::unique_ptr<TdbcCompareItemsCollection>> FItems;
};

// A property-by-property view of one compare item (a property grid's rows).
class TPropertyComparer {
public:
  void Bind(TdbcCompareOptionsCollection *options, TdbcCompareItem *item) {
    FOptions = options;
    FItem = item;
  }
  TdbcCompareItem *Item() const { return FItem; }
  int Count() const { return FOptions ? FOptions->Count() : 0; }
  QString GetName(int index) const;
  QString GetSourceValue(int index) const;
  QString GetTargetValue(int index) const;

private:
  TdbcCompareOptionsCollection *FOptions = nullptr;
  TdbcCompareItem *FItem = nullptr;
};

// ---------------------------------------------------------------------------
// Item collections

using TFindByInfoEvent =
    std::function<TMetaObject *(IObjectIdentifyingInfo *info, TMetaItemsCollection *collection,
                                TdbcWhose source, bool &allowedObject, bool &useDefaultSearch)>;

// The compare items of one object kind of one pair, bound to the source and
// the target metadata collection.
class TdbcCompareItemsCollection : public TCollection {
  Q_OBJECT
public:
  TdbcCompareItemsCollection(TdbcCompareItemClass itemClass, TdbcCompareItem *owner);
  ~TdbcCompareItemsCollection() override;

  TdbcCompareItemClass CompareItemClass() const { return FItemClass; }
  TdbcCompareCollectionClass CollectionClass() const { return FCollectionClass; }
  void SetCollectionClass(TdbcCompareCollectionClass value) { FCollectionClass = value; }
  TdbcObjectType ObjectType() const { return FObjectType; }
  void SetObjectType(TdbcObjectType value) { FObjectType = value; }
  TdbcCollectionState State() const { return FState; }
  TdbcCompareItem *OwnerItem() const { return FOwnerItem; }
  bool IsSetDirection() const { return FIsSetDirection; }
  void SetIsSetDirection(bool value) { FIsSetDirection = value; }
  TdbcDirection CompareDirection() const { return FCompareDirection; }
  void SetCompareDirection(TdbcDirection value) { FCompareDirection = value; }
  int OnlySourceCount() const { return FOnlySourceCount; }
  int OnlyTargetCount() const { return FOnlyTargetCount; }
  int DifferentCount() const { return FDifferentCount; }
  int IdenticalCount() const { return FIdenticalCount; }
  QString ObjectTypeName() const;
  int ObjectTypeIconIndex() const;
  QString Info() const;
  int TotalCount() const;
  int RealCount() const;
  TdbcDatabaseItem *DatabaseItem() const;
  // The options of this collection's kind in the root item's options.
  TdbcCompareOptionsCollection *KindOptions(TdbcCompareOptions *options = nullptr) const;

  TdbcCompareItem *Add() { return static_cast<TdbcCompareItem *>(TCollection::Add()); }
  TdbcCompareItem *Insert(int index) override {
    return static_cast<TdbcCompareItem *>(TCollection::Insert(index));
  }
  TdbcCompareItem *GetItem(int index) const { return static_cast<TdbcCompareItem *>(Items(index)); }
  void SetItem(int index, TdbcCompareItem *value) { GetItem(index)->Assign(value); }
  void SetCollections(TMetaItemsCollection *source, TMetaItemsCollection *target);
  TMetaItemsCollection *GetMetaCollection(TdbcWhose whose) const { return FMetaCollections[whose]; }
  TMetaItemsCollection *GetRelMetaCollection(TdbcWhose whose, TdbcDirection direction) const;
  void ClearCollection();
  void Refresh(TdbcWhose whose);
  void MatchItems(TdbcCompareOptions *options = nullptr);
  void Compare();
  void Compare(TdbcDirection direction, TdbcCompareOptions *options = nullptr);
  bool AllExcluded() const;
  int DifferencesCount(TdbcDifferenceType state) const;
  int DynamicCount(const QString &schema, TdbcDifferenceType state, bool countIdentical) const;
  void DynamicCounts(const QString &schema, int &identical, int &different, int &sourceOnly,
                     int &targetOnly, int &total) const;
  bool IsTerminated() const;
  void MetaCollectionRefreshing(TMetaNamedItem *object, int recNo, bool &stop);
  // Whether the progress of a refresh is reported for that count.
  static bool IsReportedRecNo(int recNo);
  void Assign(TPersistent *source) override;

  virtual TMetaObject *FindCounterpart(TMetaObject *, TMetaItemsCollection *, const QString &) {
    return nullptr;
  }
  // True when FindCounterpart alone pairs the objects of the searched
  // collection: its nil then means the object has no counterpart.
  virtual bool OnlyOwnCounterpart(TMetaItemsCollection *) { return false; }
  virtual bool IsNotSystemObject(TMetaObject *object);
  virtual bool IsObjectComparable(TMetaObject *) { return true; }
  virtual bool NeedsObjectFilter();
  virtual void CreateTmpMetaItem();
  virtual bool IsItemExcluded(TdbcCompareItem *item) { return item->Excluded(); }
  virtual void FreeTmpMetaItem();
  virtual TMetaObject *GetTmpMetaItem(TMetaObject *) { return FTmpItem; }
  virtual bool IsSchemaObject(TMetaObject *) { return false; }
  virtual void RefreshMetaCollection(TMetaItemsCollection *collection);
  virtual TdbcCompareItem *AddItem(TMetaObject *source, TMetaObject *target);
  virtual void Refresh(const std::function<void(const QString &)> &log);

  TFindByInfoEvent OnFindObject;

private:
  TdbcCompareOptions *Options(TdbcCompareOptions *given) const;
  bool KindEnabled(TdbcCompareOptions *options) const;
  TMetaObject *FindPair(TMetaObject *object, TdbcWhose searched, TdbcCompareOptions *options,
                        bool &allowed);
  bool KeepObject(TMetaObject *object, const QString &schema, TdbcCompareOptions *options);
  bool LeftOutOn(TdbcWhose whose, const TMetaObject *object);
  void RemoveRejected(TMetaItemsCollection *collection,
                      const std::function<bool(TMetaObject *)> &keep);

  TdbcCompareItemClass FItemClass;
  TdbcCompareCollectionClass FCollectionClass = nullptr;
  TdbcObjectType FObjectType = otUnknown;
  std::array<TMetaItemsCollection *, 2> FMetaCollections{{nullptr, nullptr}};
  // the names of the objects of each side that the refresh left out because
  // they cannot be compared (broken, their definition unreadable)
  std::array<QStringList, 2> FLeftOut;
  TdbcCollectionState FState = csNotRefreshed;
  TdbcCompareItem *FOwnerItem;
  bool FIsSetDirection = false;
  TdbcDirection FCompareDirection = dTarget2Source;
  int FOnlySourceCount = 0, FOnlyTargetCount = 0, FDifferentCount = 0, FIdenticalCount = 0;
  std::unique_ptr<TMetaItemsCollection> FTmpCollection;
  TMetaObject *FTmpItem = nullptr;
};

// ---------------------------------------------------------------------------
// Dependency calculator

class TdbcDepsCalculatorItem : public TCollectionItem {
  Q_OBJECT
public:
  explicit TdbcDepsCalculatorItem(TCollection *collection = nullptr)
      : TCollectionItem(collection) {}
  ~TdbcDepsCalculatorItem() override;
  TMetaObject *Obj = nullptr;
  TMetaObject *DepOnObj = nullptr;
  TdbcObjectType ObjType = otUnknown;
  TdbcObjectType DepOnObjType = otUnknown;
};

// A bag of dependency pairs (Obj depends on DepOnObj) with hashed lists of
// both ends; removing a pair moves the last one into its place.
class TdbcDepsCalculatorItems : public TCollection {
  Q_OBJECT
public:
  TdbcDepsCalculatorItems();
  ~TdbcDepsCalculatorItems() override;
  TdbcDepsCalculatorItem *GetItem(int index) const {
    return static_cast<TdbcDepsCalculatorItem *>(Items(index));
  }
  TdbcDepsCalculatorItem *Add(TMetaObject *object, TdbcObjectType kind, TMetaObject *depOn,
                              TdbcObjectType depOnKind);
  void Delete(int index);
  // fromIndex -1: anywhere.
  TdbcDepsCalculatorItem *Find(TMetaObject *object, int fromIndex = -1) const;
  int FindDepItemIndex(TMetaObject *object, int fromIndex = -1) const;
  void Assign(TPersistent *source) override;

private:
  THashedList FObjectList;
  THashedList FDepObjectList;
};

// Compare items in order with aligned hashed lists of their two objects.
class TdbcSortedItems : public THashedList {
public:
  TdbcSortedItems();
  int Add(TdbcCompareItem *item);
  TdbcCompareItem *Get(int index) const { return static_cast<TdbcCompareItem *>(GetItems(index)); }
  void Put(int index, TdbcCompareItem *item);
  void Move(int curIndex, int newIndex);
  void Clear();
  int FindByObject(TdbcDirection direction, TMetaObject *object) const;

private:
  THashedList FSourceObjects;
  THashedList FTargetObjects;
};

// Orders the compare items of a comparison by the dependency pairs of both
// databases, one order per direction; a cycle is broken by forcing one item
// out with a warning comment.
class TdbcDepsCalculator {
public:
  explicit TdbcDepsCalculator(TdbcDatabaseItem *dbItem);
  virtual ~TdbcDepsCalculator();
  TdbcDatabaseItem *DBItem() const { return FDBItem; }
  TdbcSortedItems *GetSortedItems(TdbcWhose whose) const { return FSorted[whose].get(); }
  void Execute(TdbcDirection direction, TdbcDepsCalculatorItems *sourcePairs,
               TdbcDepsCalculatorItems *targetPairs);
  void Execute();
  void SortByDependencies(TdbcWhose side, const TdbcSortedItems &items,
                          const TdbcDepsCalculatorItems &modelPairs,
                          const TdbcDepsCalculatorItems &otherPairs, TdbcSortedItems &output);

protected:
  virtual void FillDependencies(TdbcDepsCalculatorItems *, TdbcWhose) {}
  virtual TMetaObject *GetDependencyObject(TMetaObject *object) { return object; }
  virtual TdbcCompareItem *ChooseCircularItem(const QList<TdbcCompareItem *> &pending,
                                              TdbcDirection direction);

private:
  TdbcDatabaseItem *FDBItem;
  std::array<std::unique_ptr<TdbcSortedItems>, 2> FSorted;
};

// ---------------------------------------------------------------------------
// Root item

using TdbcLogEvent = std::function<void(const QString &message)>;
using TdbcCompareLogEvent = std::function<void(TdbcObjectType kind)>;
using TdbcCalcDepLogEvent = std::function<void(TdbcObjectType kind)>;
using TdbcRefreshingEvent =
    std::function<void(TdbcCompareItemsCollection *sender, int recNo, TdbcWhose whose)>;

// The root of one comparison: the pair of databases, one item collection per
// compared kind, the stop flag, the counters and the final scripts.
class TdbcDatabaseItem : public TdbcCompareItem {
  Q_OBJECT
public:
  // The creator calls CreateSubCollections (see Make).
  TdbcDatabaseItem(TManagerDatabase *source, TManagerDatabase *target, TdbcCompareOptions *options);
  ~TdbcDatabaseItem() override;
  template <class T, class... A> static std::unique_ptr<T> Make(A &&...args) {
    auto item = std::make_unique<T>(std::forward<A>(args)...);
    item->CreateSubCollections();
    return item;
  }

  TdbcCompareOptions *CompareOptions() const { return FCompareOptions; }
  // A stop request another thread may set; only Refresh clears it.
  bool Terminate() const { return FTerminate.load(); }
  void SetTerminate(bool value) { FTerminate.store(value); }
  bool SourceIsDeserialized() const { return FSourceIsDeserialized; }
  void SetSourceIsDeserialized(bool value) { FSourceIsDeserialized = value; }
  bool TargetIsDeserialized() const { return FTargetIsDeserialized; }
  void SetTargetIsDeserialized(bool value) { FTargetIsDeserialized = value; }
  TStringList *Schemas() { return &FSchemas; }
  TdbcFinalScriptList &FinalScript(TdbcDirection direction) { return FFinalScript[direction]; }
  TManagerDatabase *Database(TdbcWhose whose) const;
  bool IsSubCollectionsHolder() const override { return true; }

  int DifferentCount() const;
  int IdentcalCount() const;
  int OnlySourceCount() const;
  int OnlyTargetCount() const;
  int DifferencesCount(TdbcDifferenceType state) const;
  int TotalCount() const override;
  int GetEnabledCount() const;
  int DynamicInfo(const QString &schema, TdbcDifferenceType state, bool countIdentical) const;
  QString GetDisplayName2(TdbcWhose whose) override;
  virtual QString FullNameForView(TdbcWhose whose);
  void SortDependenciesByPositions();

  // Assembly steps (the server's class orders the ordinary statements).
  void AddToFinalScript(TdbcItemScript *script, TdbcDirection direction);
  void CollectItems(TdbcCompareCollectionsList *collections, TdbcSortedItems &items,
                    const TdbcObjectTypeSet *kinds = nullptr);
  virtual void CollectTagScripts(const TdbcSortedItems &items, TdbcDirection direction);
  void EmitScriptsAtPosition(const TdbcSortedItems &items, TdbcScriptPosition position,
                             TdbcDirection direction);
  void EmitItemScripts(TdbcScriptType type, TdbcCompareItem *item, TdbcDirection direction);
  void EmitTaggedScripts(TdbcDirection direction, TdbcCompareItem *owner, int tag);
  void BuildFinalScript(TdbcDirection direction, TdbcDepsCalculator *calculator);

  virtual void AfterRefresh() {}
  virtual TdbcCompareItem *FindSortedItem(const TdbcSortedItems &items, TMetaObject *object);
  virtual void GetObjectFullPath(TMetaObject *object, QString &text);
  virtual void DoSortDependenciesByPositions(TdbcDirection, const TdbcSortedItems &,
                                             TdbcDepsCalculator *) {}
  virtual std::unique_ptr<TdbcDepsCalculator> CreateDepsCalculator() = 0;
  virtual void AfterSortDependenciesByPositions(TdbcDirection, const TdbcSortedItems &) {}
  virtual void BeforeSortDependenciesByPositions(TdbcDirection, const TdbcSortedItems &) {}
  virtual void RefreshSchemas() {}
  virtual void Refresh(const TdbcLogEvent &log, const TdbcObjectTypeSet *kinds = nullptr);
  virtual void Compare(const TdbcObjectTypeSet *kinds = nullptr);
  virtual void CorrectSort() {}

  TdbcCompareLogEvent OnCompareCollection;
  TdbcCalcDepLogEvent OnCalculateDep;
  TdbcRefreshingEvent OnRefreshObjects;

private:
  TdbcCompareOptions *FCompareOptions;
  std::atomic<bool> FTerminate{false};
  bool FSourceIsDeserialized = false;
  bool FTargetIsDeserialized = false;
  TStringList FSchemas;
  TScriptListArray FFinalScript;
  QList<TdbcItemScript *> FTagScripts;
};

// ---------------------------------------------------------------------------
// Drivers

// Which compare item class and kind belong to a metadata class.
class TComparerClassFactory {
public:
  virtual ~TComparerClassFactory();
  virtual TdbcCompareItemClass MetaToDbcItemType(const QMetaObject *metaClass) const = 0;
  virtual TdbcObjectType MetaToDbcObjectType(const QMetaObject *metaClass) const = 0;
};

using TCollectionCount = std::function<void(int collectionCount)>;

// Compares two registered databases and produces the synchronisation script
// of one direction.
class TDatabaseComparer : public QObject {
  Q_OBJECT
public:
  TDatabaseComparer();
  ~TDatabaseComparer() override;

  TManagerDatabase *SourceDatabase() const { return FSourceDatabase; }
  void SetSourceDatabase(TManagerDatabase *value) { FSourceDatabase = value; }
  TManagerDatabase *TargetDatabase() const { return FTargetDatabase; }
  void SetTargetDatabase(TManagerDatabase *value) { FTargetDatabase = value; }
  TdbcDirection CompareType() const { return FCompareType; }
  void SetCompareType(TdbcDirection value) { FCompareType = value; }
  bool CompareDatabaseObjects() const { return FCompareDatabaseObjects; }
  void SetCompareDatabaseObjects(bool value) { FCompareDatabaseObjects = value; }
  bool SourceIsDeserialized() const { return FSourceIsDeserialized; }
  void SetSourceIsDeserialized(bool value) { FSourceIsDeserialized = value; }
  bool TargetIsDeserialized() const { return FTargetIsDeserialized; }
  void SetTargetIsDeserialized(bool value) { FTargetIsDeserialized = value; }
  bool SourceIsProject() const { return FSourceIsProject; }
  void SetSourceIsProject(bool value) { FSourceIsProject = value; }
  bool TargetIsProject() const { return FTargetIsProject; }
  void SetTargetIsProject(bool value) { FTargetIsProject = value; }
  bool AutoFill() const { return FAutoFill; }
  void SetAutoFill(bool value) { FAutoFill = value; }
  TStringList *Script() { return &FScript; }
  TdbcDatabaseItem *DatabaseItem() const { return FDatabaseItem.get(); }
  TdbcCompareOptions *CompareOptions() const { return FCompareOptions.get(); }
  // Made by CreateFactory on first use.
  TComparerClassFactory *Factory();
  // The database-level kinds, made by CreateObjectTypeSet on first use.
  TdbcObjectTypeSet *ObjectTypeSet();

  void Compare();
  void AddCompareObject(TMetaObject *target, TMetaObject *source);
  void ClearCompareObjectList();

  TCollectionCount OnCollectionCount;
  TNotifyEvent OnConnectSource, OnConnectTarget, OnRefresh, OnRefreshLog, OnComparingObjects,
      OnCalculateDeps;
  TdbcCompareLogEvent OnComparingMessageLog;
  TdbcCalcDepLogEvent OnCalculatingDepsMessageLog;
  TFindByInfoEvent OnFindObject;

protected:
  // The server's class makes the options and the root item over the two
  // databases (with TdbcDatabaseItem::Make) and frees them again.
  virtual void CreateCompareItems() = 0;
  virtual void FreeCompareItems();
  virtual void FillCollections();
  virtual void RefreshDatabases(TManagerDatabase *source, TManagerDatabase *target);
  virtual std::unique_ptr<TComparerClassFactory> CreateFactory() = 0;
  virtual std::unique_ptr<TdbcObjectTypeSet> CreateObjectTypeSet();

  std::unique_ptr<TdbcCompareOptions> FCompareOptions;
  std::unique_ptr<TdbcDatabaseItem> FDatabaseItem;

private:
  void PrepareSide(TManagerDatabase *database, bool deserialized, bool project,
                   const TNotifyEvent &onConnect);
  void FillFromPairs(TdbcCompareItemsCollection *collection);

  TManagerDatabase *FSourceDatabase = nullptr;
  TManagerDatabase *FTargetDatabase = nullptr;
  TdbcDirection FCompareType = dTarget2Source;
  bool FCompareDatabaseObjects = true;
  bool FSourceIsDeserialized = false, FTargetIsDeserialized = false;
  bool FSourceIsProject = false, FTargetIsProject = false;
  bool FAutoFill = false;
  TStringList FScript;
  std::unique_ptr<TComparerClassFactory> FFactory;
  std::unique_ptr<TdbcObjectTypeSet> FObjectTypeSet;
  QList<TMetaObject *> FSourceObjects, FTargetObjects;
};

// Compares two single objects of one kind and produces the statements that
// turn the source object into the target object.
class TObjectsComparer {
public:
  TObjectsComparer();
  virtual ~TObjectsComparer();
  TComparerClassFactory *Factory();

  TMetaObject *SourceObject() const { return FObjects[hSource]; }
  // Raises "Type of source and target objects is mismatch" for an object of
  // another class than the other side's, "Collection object of comparison is
  // not assigned" for one outside a metadata collection; the old value stays.
  void SetSourceObject(TMetaObject *value) { SetObject(hSource, value); }
  TMetaObject *TargetObject() const { return FObjects[hTarget]; }
  void SetTargetObject(TMetaObject *value) { SetObject(hTarget, value); }
  TMetaDatabase *SourceDatabase() const { return FDatabases[hSource]; }
  void SetSourceDatabase(TMetaDatabase *value) { FDatabases[hSource] = value; }
  TMetaDatabase *TargetDatabase() const { return FDatabases[hTarget]; }
  void SetTargetDatabase(TMetaDatabase *value) { FDatabases[hTarget] = value; }
  const QString &Script() const { return FScript; }
  TPropertyComparer *PropertyComparer() { return &FPropertyComparer; }
  TPropertyComparer *GetSubColPropertyComparer(int subCollection, int item);
  TdbcObjectType ObjectType() const;
  TdbcCompareCollectionsList *Subcollections() const;
  TdbcCompareItem *Item() const { return FItem; }
  TdbcCompareOptions *CompareOptions() const { return FOptions.get(); }

  void CreateCompareInfo();
  void Compare();

  TFindByInfoEvent OnFindObject;

protected:
  virtual std::unique_ptr<TComparerClassFactory> CreateFactory() = 0;
  virtual TdbcCompareCollectionClass GetItemsCollectionClass() = 0;
  virtual std::unique_ptr<TdbcCompareOptions> CreateCompareOptions() = 0;
  virtual TMetaItemsCollection *FindCollection(TMetaDatabase *database,
                                               const QMetaObject *containerClass,
                                               const QString &nameSpace, const QString &name,
                                               const QMetaObject *collectionClass);

private:
  void SetObject(TdbcWhose whose, TMetaObject *value);
  void FreeItem();

  std::array<TMetaObject *, 2> FObjects{{nullptr, nullptr}};
  std::array<TMetaDatabase *, 2> FDatabases{{nullptr, nullptr}};
  std::unique_ptr<TComparerClassFactory> FFactory;
  std::unique_ptr<TdbcCompareOptions> FOptions;
  std::unique_ptr<TdbcCompareItemsCollection> FCollection;
  TdbcCompareItem *FItem = nullptr;
  TPropertyComparer FPropertyComparer;
  TPropertyComparer FSubColPropertyComparer;
  QString FScript;
};
