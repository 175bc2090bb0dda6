/*
 * These classes hold the settings of a comparison: which object kinds and properties take part,
 * the name filters, the excluded names and the script types to generate. TdbcCompareOptions owns
 * the collections for the object kinds, and each collection looks back to it for its parent kind
 * and the schema filter. Kinds and properties must be registered through AddItems() before
 * defaults, parents or stored values can reach them. SetDefaults() only records defaults, which
 * Init() then copies into the enabled flags. A filter splits its text under the case flag in force
 * at that moment, so the flag comes first.
 */
#include "compare/engine/BaseDbComparer.h"

#include "foundation/localization/MetaFrameworkServices.h"
#include "platform/registry/Registry.h"

// Has to be defined before pcre2.h is included. Width 8 selects the byte-based functions, which is
// why patterns and values are converted to UTF-8.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace {

const QString kMasterSchema = QStringLiteral("MasterSchema");
const QString kTargetSchema = QStringLiteral("TargetSchema");
const QString kFilter = QStringLiteral("Filter");
const QString kFilterCaseSens = QStringLiteral("FilterCaseSens");
const QString kFilterRegExp = QStringLiteral("FilterRegExp");
const QString kGenerateCreate = QStringLiteral("GenerateCreateScripts");
const QString kGenerateAlter = QStringLiteral("GenerateAlterScripts");
const QString kGenerateDrop = QStringLiteral("GenerateDropScripts");
// The leading space counts. In an INI file the key is the section name plus this text, so "Table
// Compare Options" gives "Table Compare Options Enabled". In the registry this text alone, space
// included, is the value name.
const QString kEnabled = QStringLiteral(" Enabled");
const QString kItemCount = QStringLiteral("Item_Count");
// Excluded names are stored as Item_0, Item_1 and so on beside Item_Count. Loading uses its own
// "Item_" literal, so the two have to change together.
const QString kItemFormat = QStringLiteral("Item_%1");

// Matches value from vi against mask from mi without regard to case, and succeeds only when both
// are used up. "*" stands for any run of characters, "?" for exactly one, and brackets for one
// character out of a set.
bool MaskAt(const QString &value, int vi, const QString &mask, int mi) {
  while (mi < mask.size()) {
    const QChar m = mask.at(mi);
    if (m == QLatin1Char('*')) {
      while (mi < mask.size() && mask.at(mi) == QLatin1Char('*'))
        ++mi;
      if (mi == mask.size())
        return true;
      // Tries the rest of the mask at each later position by recursion. For "ORDERS" and "OR*S",
      // the rest "S" fails at 2, 3 and 4 and fits at 5, where both strings end.
      for (int k = vi; k <= value.size(); ++k)
        if (MaskAt(value, k, mask, mi))
          return true;
      return false;
    }
    if (vi >= value.size())
      return false;
    const QChar v = value.at(vi).toUpper();
    if (m == QLatin1Char('?')) {
      ++vi;
      ++mi;
      continue;
    }
    if (m == QLatin1Char('[')) {
      int j = mi + 1;
      bool negate = false;
      if (j < mask.size() && mask.at(j) == QLatin1Char('!')) {
        negate = true;
        ++j;
      }
      bool found = false;
      const int setStart = j;
      // A "]" directly after the opening, or after "!", is a member of the set and does not close
      // it, so "[]A]" accepts "]" or "A".
      while (j < mask.size() && (mask.at(j) != QLatin1Char(']') || j == setStart)) {
        const QChar lo = mask.at(j).toUpper();
        // A dash forms a range only with a character on both sides of it: "[A-C]" accepts A to C,
        // while "[A-]" accepts A or a dash.
        if (j + 2 < mask.size() && mask.at(j + 1) == QLatin1Char('-') &&
            mask.at(j + 2) != QLatin1Char(']')) {
          const QChar hi = mask.at(j + 2).toUpper();
          if (v >= lo && v <= hi)
            found = true;
          j += 3;
        } else {
          if (v == lo)
            found = true;
          ++j;
        }
      }
      if (j >= mask.size()) // no closing bracket: the bracket is a plain character
        return false;
      // Covers both forms in one test: no hit in a plain set, or a hit in a negated one.
      if (found == negate)
        return false;
      mi = j + 1;
      ++vi;
      continue;
    }
    if (m.toUpper() != v)
      return false;
    ++vi;
    ++mi;
  }
  return vi == value.size();
}

// The value is read as an integer, so any non-zero number counts as true.
bool ReadIniBool(TCustomIniFile *ini, const QString &section, const QString &key, bool def) {
  return ini->ReadInteger(section, key, def ? 1 : 0) != 0;
}

// Registry values that are missing or of another type are left alone.
template <class F> void IfRegistryValue(TRegistry &reg, const QString &name, F apply) {
  if (!reg.ValueExists(name))
    return;
  // Only ERegistryException is absorbed; anything else that apply throws goes on to the caller. As
  // the read throws before the setter is called, the setting keeps its former value.
  try {
    apply();
  } catch (const ERegistryException &) {
  }
}

} // namespace

// The mask has to cover the whole value, so "ORD" does not match "ORDERS" but "ORD*" does.
bool DbcMatchesMask(const QString &value, const QString &mask) {
  return MaskAt(value, 0, mask, 0);
}

// ---------------------------------------------------------------------------
// TdbcFilter

struct TdbcFilter::TCompiled {
  // Records the case flag the patterns were built with; Compiled() builds them again when it
  // differs from the filter's flag.
  bool CaseSensitive = false;
  // The struct owns these codes and frees them in its destructor, so those already built are
  // released if a later pattern fails to compile.
  std::vector<pcre2_code *> Codes;
  ~TCompiled() {
    for (pcre2_code *c : Codes)
      pcre2_code_free(c);
  }
};

TdbcFilter::TdbcFilter() = default;
TdbcFilter::~TdbcFilter() = default;

// Keeps the text as typed and splits a working copy into patterns. With case ignored, "ab*,cd"
// gives the patterns "AB*" and "CD". Changing the case flag later does not redo this step, so set
// the flag first or call SetFilter() again.
void TdbcFilter::SetFilter(const QString &value) {
  FFilter = value;
  TStringList list;
  list.SetCommaText(FIsCaseSensistive ? value : value.toUpper());
  FPatterns = list.ToStringList();
  FCompiled.reset();
}

void TdbcFilter::SetIsCaseSensistive(bool value) {
  FIsCaseSensistive = value;
  FCompiled.reset();
}

void TdbcFilter::SetIsRegExp(bool value) {
  FIsRegExp = value;
  FCompiled.reset();
}

// Compiles the patterns on first use and keeps them until the text or a flag changes. FCompiled is
// set only after the last pattern has compiled, so a failure leaves no partial set behind.
const TdbcFilter::TCompiled &TdbcFilter::Compiled() const {
  if (FCompiled && FCompiled->CaseSensitive == FIsCaseSensistive)
    return *FCompiled;
  auto compiled = std::make_shared<TCompiled>();
  compiled->CaseSensitive = FIsCaseSensistive;
  const uint32_t flags = PCRE2_UTF | (FIsCaseSensistive ? 0 : PCRE2_CASELESS);
  for (const QString &p : FPatterns) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    const QByteArray text = p.toUtf8();
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.constData()),
                                     PCRE2_SIZE(text.size()), flags, &error, &offset, nullptr);
    if (!code) {
      PCRE2_UCHAR buffer[256];
      pcre2_get_error_message(error, buffer, 256);
      // The reported offset counts UTF-8 bytes, so after non-ASCII characters it is larger than
      // the character position.
      throw EDbComparerError(QStringLiteral("The regular expression \"%1\" is invalid at %2: %3")
                                 .arg(p)
                                 .arg(qulonglong(offset))
                                 .arg(QString::fromUtf8(reinterpret_cast<const char *>(buffer))));
    }
    compiled->Codes.push_back(code);
  }
  FCompiled = compiled;
  return *FCompiled;
}

// An empty value never matches, while an empty pattern list accepts every other value. One
// matching pattern is enough. A regular expression may match anywhere, so "ORD" accepts
// "MY_ORDERS", which the same text as a mask would not. In regular expression mode an invalid
// pattern makes the call throw even if another one would match.
bool TdbcFilter::Match(const QString &value) const {
  if (value.isEmpty())
    return false;
  if (FPatterns.isEmpty())
    return true;
  if (!FIsRegExp) {
    for (const QString &p : FPatterns)
      if (DbcMatchesMask(value, p))
        return true;
    return false;
  }
  const TCompiled &compiled = Compiled();
  const QByteArray text = value.toUtf8();
  for (pcre2_code *code : compiled.Codes) {
    pcre2_match_data *data = pcre2_match_data_create_from_pattern(code, nullptr);
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.constData()),
                               PCRE2_SIZE(text.size()), 0, 0, data, nullptr);
    pcre2_match_data_free(data);
    // Zero is a match as well; it only says that the offset table was too small. Negative codes
    // cover both "no match" and match errors, and both go on to the next pattern.
    if (rc >= 0)
      return true;
  }
  return false;
}

void TdbcFilter::Assign(TPersistent *source) {
  auto *src = qobject_cast<TdbcFilter *>(source);
  if (!src) {
    TPersistent::Assign(source);
    return;
  }
  FIsCaseSensistive = src->FIsCaseSensistive;
  FIsRegExp = src->FIsRegExp;
  // Comes last because it splits the text under the case flag just copied, and it also drops the
  // compiled patterns.
  SetFilter(src->FFilter);
}

// ---------------------------------------------------------------------------
// TdbcCompareOption

TdbcCompareOption::TdbcCompareOption(TCollection *collection) : TCollectionItem(collection) {}
TdbcCompareOption::~TdbcCompareOption() = default;

QString TdbcCompareOption::Name() const {
  return FInfo ? FInfo->Name() : QString();
}

// Serves as the key for this option in both the INI file and the registry, so a changed default
// name leaves the stored value unread.
QString TdbcCompareOption::DefaultName() const {
  return FInfo ? FInfo->DefaultName : QString();
}

void TdbcCompareOption::Assign(TPersistent *source) {
  auto *src = qobject_cast<TdbcCompareOption *>(source);
  if (!src) {
    TCollectionItem::Assign(source);
    return;
  }
  FEnabled = src->FEnabled;
  FDefaultValue = src->FDefaultValue;
  FPropertyIndex = src->FPropertyIndex;
  FIsReadOnly = src->FIsReadOnly;
  FInfo = src->FInfo;
}

// ---------------------------------------------------------------------------
// TdbcCompareOptionsCollection

TdbcCompareOptionsCollection::TdbcCompareOptionsCollection(TdbcCompareOptions *owner,
                                                           TdbcObjectType kind,
                                                           const QString &fixedName)
    : TCollection(CollectionItemClassOf<TdbcCompareOption>()), FOwnerOptions(owner),
      FObjectType(kind), FKindInfo(EnsureObjectInfo(kind)) {
  // FixedName() is also the INI section name, so the default is built from the internal name and
  // not from the translated text that Name() returns.
  FFixedName = fixedName.isEmpty()
                   ? QStringLiteral("%1 Compare Options").arg(FKindInfo->InternalName)
                   : fixedName;
}

TdbcCompareOptionsCollection::~TdbcCompareOptionsCollection() = default;

// A kind is on only if its own flag and those of its parents are on. A parent without a collection
// does not switch it off. Only a kind that names itself as parent is caught, so parent links must
// not form a longer loop.
bool TdbcCompareOptionsCollection::Enabled() const {
  if (!FIsEnabled)
    return false;
  if (FParentCollection != otUnknown && FOwnerOptions && FParentCollection != FObjectType)
    if (TdbcCompareOptionsCollection *parent = FOwnerOptions->GetItem(FParentCollection))
      return parent->Enabled();
  return true;
}

QString TdbcCompareOptionsCollection::Name() const {
  return TranslateFmt(QStringLiteral("sObjectCompareOptsFmt"), QStringLiteral("%s Compare Options"),
                      {ObjectTypeName()});
}

QString TdbcCompareOptionsCollection::ObjectTypeName() const {
  return FKindInfo->Name();
}

// Properties already present are skipped, so repeated calls add no duplicates and leave existing
// options unchanged.
void TdbcCompareOptionsCollection::AddItems(const QList<TdbcPropertyIndex> &properties) {
  for (TdbcPropertyIndex p : properties) {
    if (GetItemByIndex(p))
      continue;
    const TdbcPropertyInfo *info = EnsurePropertyInfo(p);
    TdbcCompareOption *option = Add();
    option->SetPropertyIndex(p);
    option->SetInfo(info);
  }
}

// Differences in a read-only property are reported but not applied or scripted by
// TdbcCompareItem::Compare(). The properties must have been added first. On an unknown one the
// call throws, and those before it in the list stay marked.
void TdbcCompareOptionsCollection::MarkReadOnly(const QList<TdbcPropertyIndex> &properties) {
  for (TdbcPropertyIndex p : properties) {
    TdbcCompareOption *option = GetItemByIndex(p);
    if (!option)
      throw EDbComparerError(
          QStringLiteral("Property %1 is not an option of %2").arg(int(p)).arg(FFixedName));
    option->SetIsReadOnly(true);
  }
}

TdbcCompareOption *TdbcCompareOptionsCollection::GetItemByIndex(TdbcPropertyIndex property) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i)->PropertyIndex() == property)
      return GetItem(i);
  return nullptr;
}

// Returns null for the schema collection itself, so that its filter is not applied a second time
// to its own objects.
const TdbcCompareOptionsCollection *TdbcCompareOptionsCollection::SchemaCollection() const {
  if (!FOwnerOptions)
    return nullptr;
  const TdbcCompareOptionsCollection *schemas = FOwnerOptions->GetItem(otSchemaList);
  return schemas == this ? nullptr : schemas;
}

bool TdbcCompareOptionsCollection::FilterEnabled() const {
  if (FFilter.Enabled())
    return true;
  const TdbcCompareOptionsCollection *schemas = SchemaCollection();
  return schemas && schemas->FFilter.Enabled();
}

// Adds the object kind to a pattern error, so the user can tell which of the filters is at fault.
bool TdbcCompareOptionsCollection::MatchFilter(const TdbcFilter &filter,
                                               const QString &value) const {
  try {
    return filter.Match(value);
  } catch (const EDbComparerError &e) {
    throw EDbComparerError(
        QStringLiteral("Filter of %1: %2")
            .arg(ObjectTypeName().isEmpty() ? FFixedName : ObjectTypeName(), e.Message()));
  }
}

// The object must pass the filter of its own kind and, if it has a namespace, the schema filter
// too. A table passes only if both its name and its schema are accepted. The second call goes
// through the schema collection so that an error message names that collection.
bool TdbcCompareOptionsCollection::FilterMatch(const TMetaNamedItem *object) const {
  bool result = MatchFilter(FFilter, object->NameAndArg());
  if (result && !object->NameSpace().isEmpty())
    if (const TdbcCompareOptionsCollection *schemas = SchemaCollection())
      result = schemas->MatchFilter(schemas->FFilter, object->NameSpace());
  return result;
}

// Compares whole names without regard to case; wildcards have no meaning in this list.
bool TdbcCompareOptionsCollection::IsExcluded(const QString &name) const {
  for (int i = 0; i < FExcludeAlways.Count(); ++i)
    if (FExcludeAlways.Get(i).compare(name, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// FOwnerOptions is not copied, so parent and schema lookups keep going to the options object this
// collection was created for. The options it held are destroyed and built anew.
void TdbcCompareOptionsCollection::Assign(TPersistent *source) {
  auto *src = qobject_cast<TdbcCompareOptionsCollection *>(source);
  if (!src) {
    TCollection::Assign(source);
    return;
  }
  FFilter.Assign(&src->FFilter);
  // Takes the effective state, with the parents of the source counted in, and not just its own
  // flag.
  FIsEnabled = src->Enabled();
  FFixedName = src->FFixedName;
  FGenerateScript = src->FGenerateScript;
  FObjectType = src->FObjectType;
  FKindInfo = src->FKindInfo;
  FExcludeAlways.Assign(&src->FExcludeAlways);
  FParentCollection = src->FParentCollection;
  Clear();
  for (int i = 0; i < src->Count(); ++i)
    Add()->Assign(src->GetItem(i));
}

// ---------------------------------------------------------------------------
// TdbcCompareOptions

TdbcCompareOptions::TdbcCompareOptions() = default;

TdbcCompareOptions::~TdbcCompareOptions() {
  Clear();
}

void TdbcCompareOptions::Clear() {
  for (auto &c : FItems) {
    try {
      c.reset();
    } catch (...) {
    }
  }
  FItems.clear();
}

TdbcCompareOptionsCollection *TdbcCompareOptions::GetItem(TdbcObjectType kind) const {
  for (const auto &c : FItems)
    if (c->ObjectType() == kind)
      return c.get();
  return nullptr;
}

// Does not look for an existing collection of the same kind. GetItem() returns the first one it
// finds, so check with it before adding, as AddItems() does.
TdbcCompareOptionsCollection *TdbcCompareOptions::AddOptionsCollection(TdbcObjectType kind,
                                                                       const QString &name) {
  FItems.push_back(std::make_unique<TdbcCompareOptionsCollection>(this, kind, name));
  return FItems.back().get();
}

// Creates the collection for the kind on first use. piName is added to every kind, and a duplicate
// is ignored if the caller lists it as well. Marking comes last, so piName can be made read-only
// without being listed in properties.
void TdbcCompareOptions::AddItems(TdbcObjectType kind, const QList<TdbcPropertyIndex> &properties,
                                  const QList<TdbcPropertyIndex> &readOnly) {
  TdbcCompareOptionsCollection *c = GetItem(kind);
  if (!c)
    c = AddOptionsCollection(kind);
  c->AddItems(properties);
  c->AddItems({piName});
  c->MarkReadOnly(readOnly);
}

// Changes only the default; the enabled flag follows when Init() runs. The kind and the properties
// must already be registered, otherwise the call throws, and defaults set before the failing
// property stay in place.
void TdbcCompareOptions::SetDefaults(bool value, TdbcObjectType kind,
                                     const QList<TdbcPropertyIndex> &properties) {
  TdbcCompareOptionsCollection *c = GetItem(kind);
  if (!c)
    throw EDbComparerError(QStringLiteral("Object type %1 has no compare options").arg(int(kind)));
  for (TdbcPropertyIndex p : properties) {
    TdbcCompareOption *option = c->GetItemByIndex(p);
    if (!option)
      throw EDbComparerError(
          QStringLiteral("Property %1 is not an option of %2").arg(int(p)).arg(c->FixedName()));
    option->SetDefaultValue(value);
  }
}

// Children without a collection are passed over silently, so call this after the kinds have been
// added.
void TdbcCompareOptions::SetParentCollection(TdbcObjectType parent,
                                             const QList<TdbcObjectType> &children) {
  for (TdbcObjectType kind : children)
    if (TdbcCompareOptionsCollection *c = GetItem(kind))
      c->SetParentCollection(parent);
}

bool TdbcCompareOptions::IsObjectTypeEnabledByDefault(TdbcObjectType) const {
  return true;
}

// Returns the settings of each kind to their starting point. The schema names and the general
// flags, such as case sensitivity, are left as they are.
void TdbcCompareOptions::Init() {
  for (const auto &c : FItems) {
    c->SetEnabled(IsObjectTypeEnabledByDefault(c->ObjectType()));
    c->Filter()->SetFilter(QString());
    c->Filter()->SetIsCaseSensistive(false);
    for (TdbcScriptType t : {soCreate, soAlter, soDrop})
      c->SetGenerateScript(t, true);
    c->ExcludeAlways()->Clear();
    for (int i = 0; i < c->Count(); ++i)
      c->GetItem(i)->SetEnabled(c->GetItem(i)->DefaultValue());
  }
}

// A kind that was never registered counts as disabled, so its sub-collections are skipped in a
// comparison.
bool TdbcCompareOptions::IsKindEnabled(TdbcObjectType kind) const {
  const TdbcCompareOptionsCollection *c = GetItem(kind);
  return c && c->Enabled();
}

void TdbcCompareOptions::Assign(TPersistent *source) {
  auto *src = qobject_cast<TdbcCompareOptions *>(source);
  if (!src) {
    TPersistent::Assign(source);
    return;
  }
  FSourceSchema = src->FSourceSchema;
  FTargetSchema = src->FTargetSchema;
  FUseDependency = src->FUseDependency;
  FCaseSensitive = src->FCaseSensitive;
  FAnalyzeRenamedObjects = src->FAnalyzeRenamedObjects;
  Clear();
  FCapacity = src->FCapacity;
  // The collections are created anew with this object as owner, so their parent and schema lookups
  // stay within the copy. The fixed name is passed on to keep the same INI section.
  for (const auto &c : src->FItems)
    AddOptionsCollection(c->ObjectType(), c->FixedName())->Assign(c.get());
}

// Not a plain getter: unless both names are set, both are cleared. With source "A" and no target
// the result is false and "A" is gone afterwards.
bool TdbcCompareOptions::Schema2Schema() {
  if (!FSourceSchema.isEmpty() && !FTargetSchema.isEmpty())
    return true;
  FSourceSchema.clear();
  FTargetSchema.clear();
  return false;
}

// General flags come from the given section, and the settings of each kind from the section called
// FixedName(). Missing keys get the defaults written here, not those from SetDefaults(). The
// result lists the sections whose excluded names were found damaged; loading goes on regardless.
QStringList TdbcCompareOptions::LoadFromIniFile(TCustomIniFile *ini, const QString &section) {
  QStringList damaged;
  FCaseSensitive = ReadIniBool(ini, section, QStringLiteral("CaseSensitive"), false);
  FUseDependency = ReadIniBool(ini, section, QStringLiteral("UseDeps"), true);
  FAnalyzeRenamedObjects = ReadIniBool(ini, section, QStringLiteral("AnalyzeRenamedObjects"), true);
  FAddComments = ReadIniBool(ini, section, QStringLiteral("AddComments"), false);
  for (const auto &c : FItems) {
    const QString s = c->FixedName();
    c->SetEnabled(ReadIniBool(ini, s, s + kEnabled, true));
    // the flags first: the patterns are built with the stored case flag
    c->Filter()->SetIsCaseSensistive(ReadIniBool(ini, s, kFilterCaseSens, false));
    c->Filter()->SetIsRegExp(ReadIniBool(ini, s, kFilterRegExp, false));
    c->Filter()->SetFilter(ini->ReadString(s, kFilter, QString()));
    c->SetGenerateScript(soAlter, ReadIniBool(ini, s, kGenerateAlter, true));
    c->SetGenerateScript(soDrop, ReadIniBool(ini, s, kGenerateDrop, true));
    c->SetGenerateScript(soCreate, ReadIniBool(ini, s, kGenerateCreate, true));
    // Each section carries its own copy of the schema names, and the first non-empty one wins. A
    // name already set before loading is kept.
    if (FSourceSchema.isEmpty())
      FSourceSchema = ini->ReadString(s, kMasterSchema, QString());
    if (FTargetSchema.isEmpty())
      FTargetSchema = ini->ReadString(s, kTargetSchema, QString());
    // Without a stored count the current exclusions stay; with one they are replaced, even by an
    // empty list.
    if (ini->ValueExists(s, kItemCount)) {
      c->ExcludeAlways()->Clear();
      const TCountedIdents items = CountedIdents(*ini, s, kItemCount, QStringLiteral("Item_"), QString());
      if (items.Damaged && !damaged.contains(s, Qt::CaseInsensitive))
        damaged << s;
      for (const QString &key : items.Idents)
        c->ExcludeAlways()->Add(ini->ReadString(s, key, QString()));
    }
    for (int i = 0; i < c->Count(); ++i) {
      TdbcCompareOption *option = c->GetItem(i);
      option->SetEnabled(ReadIniBool(ini, s, option->DefaultName(), true));
    }
  }
  return damaged;
}

// The caller's section receives the general flags, and each kind gets a section of its own. The
// schema names are repeated in each of those, which is where LoadFromIniFile() looks for them.
void TdbcCompareOptions::SaveToIniFile(TCustomIniFile *ini, const QString &section) {
  ini->WriteBool(section, QStringLiteral("AnalyzeRenamedObjects"), FAnalyzeRenamedObjects);
  ini->WriteBool(section, QStringLiteral("CaseSensitive"), FCaseSensitive);
  ini->WriteBool(section, QStringLiteral("UseDeps"), FUseDependency);
  ini->WriteBool(section, QStringLiteral("AddComments"), FAddComments);
  for (const auto &c : FItems) {
    const QString s = c->FixedName();
    ini->WriteBool(s, s + kEnabled, c->Enabled());
    ini->WriteString(s, kFilter, c->Filter()->Filter());
    ini->WriteBool(s, kFilterCaseSens, c->Filter()->IsCaseSensistive());
    ini->WriteBool(s, kFilterRegExp, c->Filter()->IsRegExp());
    ini->WriteBool(s, kGenerateAlter, c->GetGenerateScript(soAlter));
    ini->WriteBool(s, kGenerateDrop, c->GetGenerateScript(soDrop));
    ini->WriteBool(s, kGenerateCreate, c->GetGenerateScript(soCreate));
    ini->WriteString(s, kMasterSchema, FSourceSchema);
    ini->WriteString(s, kTargetSchema, FTargetSchema);
    // the list as the list routines store it, through the caller's object
    // (so an in-memory INI object keeps it too)
    const TStringList *excludes = c->ExcludeAlways();
    // Removes entries left over from a longer list, stopping at the first gap. If 5 names were
    // stored and 2 remain, Item_2, Item_3 and Item_4 are deleted.
    for (int i = excludes->Count(); ini->ValueExists(s, kItemFormat.arg(i)); ++i)
      ini->DeleteKey(s, kItemFormat.arg(i));
    ini->WriteInteger(s, kItemCount, excludes->Count());
    for (int i = 0; i < excludes->Count(); ++i)
      ini->WriteString(s, kItemFormat.arg(i), excludes->Get(i));
    for (int i = 0; i < c->Count(); ++i)
      ini->WriteBool(s, c->GetItem(i)->DefaultName(), c->GetItem(i)->Enabled());
  }
}

// Each kind gets a subkey named after its numeric value, so renumbering TdbcObjectType would
// attach stored settings to the wrong kind. Schema names and general flags are not written here. A
// key that cannot be opened is skipped and the others are still saved.
void TdbcCompareOptions::SaveToRegistry(const QString &key) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  for (const auto &c : FItems) {
    if (!reg.OpenKey(key + QLatin1Char('\\') + QString::number(int(c->ObjectType())), true))
      continue;
    reg.WriteBool(kEnabled, c->Enabled());
    reg.WriteBool(kGenerateCreate, c->GetGenerateScript(soCreate));
    reg.WriteBool(kGenerateAlter, c->GetGenerateScript(soAlter));
    reg.WriteBool(kGenerateDrop, c->GetGenerateScript(soDrop));
    reg.WriteBool(kFilterCaseSens, c->Filter()->IsCaseSensistive());
    reg.WriteBool(kFilterRegExp, c->Filter()->IsRegExp());
    reg.WriteString(kFilter, c->Filter()->Filter());
    reg.WriteString(QStringLiteral("Excludes"), c->ExcludeAlways()->CommaText());
    for (int i = 0; i < c->Count(); ++i)
      reg.WriteBool(c->GetItem(i)->DefaultName(), c->GetItem(i)->Enabled());
    reg.CloseKey();
  }
}

// Reads what SaveToRegistry() wrote. Unlike the INI loader it fills in no defaults: a missing key
// leaves the whole kind unchanged, and a missing value leaves that one setting unchanged.
void TdbcCompareOptions::LoadFromRegistry(const QString &key) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  for (const auto &c : FItems) {
    const QString path = key + QLatin1Char('\\') + QString::number(int(c->ObjectType()));
    if (!reg.KeyExists(path) || !reg.OpenKeyReadOnly(path))
      continue;
    TdbcFilter *filter = c->Filter();
    IfRegistryValue(reg, kEnabled, [&] { c->SetEnabled(reg.ReadBool(kEnabled)); });
    // The lambda copies name and type into n and t because C++17 does not allow structured
    // bindings to be captured directly.
    for (auto [name, type] : {std::pair{kGenerateCreate, soCreate},
                              std::pair{kGenerateAlter, soAlter}, std::pair{kGenerateDrop, soDrop}})
      IfRegistryValue(reg, name,
                      [&, n = name, t = type] { c->SetGenerateScript(t, reg.ReadBool(n)); });
    IfRegistryValue(reg, QStringLiteral("Excludes"), [&] {
      c->ExcludeAlways()->SetCommaText(reg.ReadString(QStringLiteral("Excludes")));
    });
    // the flags before the text, as in the options file
    QString text = filter->Filter();
    IfRegistryValue(reg, kFilter, [&] { text = reg.ReadString(kFilter); });
    IfRegistryValue(reg, kFilterCaseSens,
                    [&] { filter->SetIsCaseSensistive(reg.ReadBool(kFilterCaseSens)); });
    IfRegistryValue(reg, kFilterRegExp, [&] { filter->SetIsRegExp(reg.ReadBool(kFilterRegExp)); });
    // Runs even when no text was stored, because a changed case flag takes effect on the patterns
    // only when the text is split again.
    filter->SetFilter(text);
    for (int i = 0; i < c->Count(); ++i) {
      TdbcCompareOption *option = c->GetItem(i);
      IfRegistryValue(reg, option->DefaultName(),
                      [&] { option->SetEnabled(reg.ReadBool(option->DefaultName())); });
    }
    reg.CloseKey();
  }
}
