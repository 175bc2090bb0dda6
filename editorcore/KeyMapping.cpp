/*
 * Turns keystrokes into editor command numbers and keeps the bindings behind that in schemes that
 * can be edited and stored. Shortcut codes are packed into one 32-bit value, split into key
 * sequences and compared by prefix; the command table and the schemes share one lookup.
 * TKeyMapping fills the process-wide table, copies its default keys into a read-only scheme and
 * then adds the numbered schemes found below its registry key. A scheme reaches that key through
 * its collection, so storing needs a scheme that belongs to a TKeyMapping.
 */
#include "editorcore/KeyMapping.h"

#include "foundation/localization/MessageStrings.h"

#include <QRegularExpression>

#include <algorithm>

// ---------------------------------------------------------------------------
// Key values

TShortKey MakeShortKey(quint16 Key, quint16 Shift) {
  // Bits outside the three known flags are dropped, so a shift value of 12 becomes 4, a plain
  // ksCtrl.
  return TShortKey{Key, quint16(Shift & (ksShift | ksAlt | ksCtrl))};
}

bool SameShortKey(const TShortKey &A, const TShortKey &B) {
  // Because a key value of 0 matches nothing, the placeholder key of commands without a default
  // key never overlaps another binding, and one scheme can hold many such commands.
  return A.Key != 0 && B.Key != 0 && A.Key == B.Key && A.Shift == B.Shift;
}

quint16 ShiftBitsOf(Qt::KeyboardModifiers Modifiers) {
  quint16 result = 0;
  if (Modifiers & Qt::ShiftModifier)
    result |= ksShift;
  if (Modifiers & Qt::AltModifier)
    result |= ksAlt;
  if (Modifiers & Qt::ControlModifier)
    result |= ksCtrl;
  return result;
}

Qt::KeyboardModifiers ModifiersOfShiftBits(quint16 Shift) {
  Qt::KeyboardModifiers result;
  if (Shift & ksShift)
    result |= Qt::ShiftModifier;
  if (Shift & ksAlt)
    result |= Qt::AltModifier;
  if (Shift & ksCtrl)
    result |= Qt::ControlModifier;
  return result;
}

TShortKey ShortCutToShortKey(TShortCut Code) {
  quint16 key = 0;
  Qt::KeyboardModifiers modifiers;
  ShortCutToKey(Code, key, modifiers);
  return MakeShortKey(key, ShiftBitsOf(modifiers));
}

TShortCut ShortKeyToShortCut(const TShortKey &Key) {
  return ShortCut(Key.Key, ModifiersOfShiftBits(Key.Shift));
}

quint32 PressedKeys(TShortCut First, TShortCut Second) {
  return quint32(First) | (quint32(Second) << 16);
}

TShortKeys SplitPressedKeys(quint32 Pressed) {
  TShortKeys result;
  // The low half comes out first, which keeps the keystrokes in order: 0x00561234 gives the key of
  // 0x1234, then that of 0x0056. A zero high half adds no second key, and 0 gives an empty list.
  for (; Pressed != 0; Pressed >>= 16)
    result.append(ShortCutToShortKey(TShortCut(Pressed & 0xFFFF)));
  return result;
}

bool IsKeyPrefix(const TShortKeys &Longer, const TShortKeys &Shorter) {
  // An empty sequence would pass the loop below. Without this test a binding with no keys would
  // match every keystroke in LookupKey and overlap every other binding.
  if (Longer.isEmpty() || Shorter.isEmpty() || Shorter.size() > Longer.size())
    return false;
  for (qsizetype i = 0; i < Shorter.size(); ++i)
    if (!SameShortKey(Shorter[i], Longer[i]))
      return false;
  return true;
}

bool KeysOverlap(const TShortKeys &A, const TShortKeys &B) {
  return IsKeyPrefix(A, B) || IsKeyPrefix(B, A);
}

QString ShortCutKeyText(quint16 Key, quint16 Shift) {
  return ShortCutToText(ShortCut(Key, ModifiersOfShiftBits(Shift)));
}

QString ShortKeysToText(const TShortKeys &Keys) {
  QStringList parts;
  for (const TShortKey &k : Keys)
    parts << ShortCutKeyText(k.Key, k.Shift);
  return parts.join(QStringLiteral(", "));
}

TShortKeys TextToShortKeys(const QString &Text) {
  TShortKeys result;
  // A comma separates keys, except where it is the key itself ("Ctrl+,").
  static const QRegularExpression separator(QStringLiteral("(?<![+])\\s*,\\s*"));
  // "Ctrl+Q, S" splits into "Ctrl+Q" and "S". In "Ctrl+," the comma follows a plus sign, so the
  // text stays in one part.
  for (const QString &part : Text.split(separator, Qt::SkipEmptyParts)) {
    const TShortCut code = TextToShortCut(part);
    if (code == 0)
      return {};
    result.append(ShortCutToShortKey(code));
  }
  return result;
}

EKeysExists::EKeysExists(int CommandID)
    : Exception(GetMessageString(QStringLiteral("sKeysExists"),
                                 QStringLiteral("This key combination already exists"))),
      FCommandID(CommandID) {}

// ---------------------------------------------------------------------------
// TKeyMap, TKeyMaps

TKeyMap::TKeyMap(int ACommandID, const TShortKeys &AKeys, bool ANotChange)
    : Keys(AKeys), CommandID(ACommandID), NotChange(ANotChange) {}

void TKeyMap::Assign(TPersistent *Source) {
  if (auto *src = qobject_cast<TKeyMap *>(Source)) {
    Keys = src->Keys;
    CommandID = src->CommandID;
    NotChange = src->NotChange;
    return;
  }
  TPersistent::Assign(Source);
}

QString KeyMapToText(const TKeyMap *Map) {
  return Map ? ShortKeysToText(Map->Keys) : QString();
}

void TKeyMaps::Assign(TPersistent *Source) {
  auto *src = qobject_cast<TKeyMaps *>(Source);
  if (!src)
    throw Exception(QStringLiteral("Unsupported source"));
  // Without this test Clear would destroy the source maps before they are copied.
  if (src == this)
    return;
  Clear();
  for (const auto &map : src->FItems) {
    auto copy = std::make_unique<TKeyMap>();
    copy->Assign(map.get());
    FItems.push_back(std::move(copy));
  }
}

int TKeyMaps::Add(std::unique_ptr<TKeyMap> Map) {
  FItems.push_back(std::move(Map));
  return Count() - 1;
}

void TKeyMaps::Delete(int Index) {
  FItems.erase(FItems.begin() + Index);
}

// ---------------------------------------------------------------------------
// TsqlCommands

void TsqlCommands::Add(int Command, const QString &Caption, const TShortKeys &Keys,
                       const QString &Category, const QString &Description) {
  auto entry = std::make_unique<TsqlCommand>();
  entry->Caption = Caption;
  entry->Category = Category;
  entry->Description = Description;
  entry->KeyMap.CommandID = Command;
  // A command without a default key is kept with one key of value 0. It stays in the table and
  // reaches the default scheme, yet no keystroke finds it.
  entry->KeyMap.Keys = Keys.isEmpty() ? TShortKeys{TShortKey{}} : Keys;
  FList.push_back(std::move(entry));
}

int TsqlCommands::FindCommand(int Command, int Pos) const {
  for (int i = std::max(Pos, 0); i < Count(); ++i)
    if (FList[size_t(i)]->KeyMap.CommandID == Command)
      return i;
  return -1;
}

void TsqlCommands::RemoveCommand(int Command) {
  std::erase_if(FList, [Command](const auto &c) { return c->KeyMap.CommandID == Command; });
}

namespace {

// The lookup of a keystroke among bindings: a binding whose sequence is a
// prefix of the pressed keys wins at once; one whose first key is the
// pressed first key means the keystroke begins a sequence.
template <class MapAt> int LookupKey(quint32 Pressed, int Count, const MapAt &mapAt) {
  const TShortKeys pressed = SplitPressedKeys(Pressed);
  bool partial = false;
  // Say Ctrl+Q, S is bound to command 350. Ctrl+Q alone is shorter than the binding, so the prefix
  // test fails, but the first keys agree and the result is -1. Once S follows, the result is 350.
  // A first-key match is only remembered, as a later binding may still match in full.
  for (int i = 0; i < Count; ++i) {
    const TKeyMap &map = mapAt(i);
    if (IsKeyPrefix(pressed, map.Keys))
      return map.CommandID;
    if (!partial && !map.Keys.isEmpty() && !pressed.isEmpty() &&
        SameShortKey(map.Keys.first(), pressed.first()))
      partial = true;
  }
  return partial ? -1 : 0;
}

} // namespace

int TsqlCommands::CommandForKey(quint32 Pressed) const {
  return LookupKey(Pressed, Count(),
                   [this](int i) -> const TKeyMap & { return FList[size_t(i)]->KeyMap; });
}

TsqlCommands &sqlCommands() {
  // Built on the first call and never deleted, so the table stays usable while static objects are
  // destroyed at program end. RegisterEditorCommands gets the new table directly, because calling
  // sqlCommands from inside this initializer would re-enter an unfinished static.
  static TsqlCommands *commands = [] {
    auto *c = new TsqlCommands;
    RegisterEditorCommands(nullptr, c, {});
    return c;
  }();
  return *commands;
}

void AddEditorCommand(TsqlCommands *Commands, int Command, const QString &CaptionId,
                      const QString &Caption, const QString &DescriptionId,
                      const QString &Description, const QString &CategoryId,
                      const QString &Category, const TShortKeys &Keys) {
  auto translate = [](const QString &id, const QString &text) {
    return id.isEmpty() ? text : GetMessageString(id, text);
  };
  Commands->Add(Command, translate(CaptionId, Caption), Keys, translate(CategoryId, Category),
                translate(DescriptionId, Description));
}

// ---------------------------------------------------------------------------
// TKeyMappingScheme

TKeyMappingScheme::TKeyMappingScheme(TCollection *Collection) : TCollectionItem(Collection) {}

// A scheme knows its component only through the collection that holds it. Without one the result
// is null, and the registry methods then do nothing or return false.
TKeyMapping *TKeyMappingScheme::Mapping() const {
  auto *schemes = qobject_cast<TKeyMappingSchemes *>(Collection());
  return schemes ? schemes->Mapping() : nullptr;
}

QString TKeyMappingScheme::RegKey() const {
  const TKeyMapping *mapping = Mapping();
  return (mapping ? mapping->RegKey() : QString()) + QLatin1Char('\\') + FSubRegKey;
}

void TKeyMappingScheme::LoadDefaults() {
  FName = GetMessageString(QStringLiteral("sDefaultSchemeName"), QStringLiteral("Default"));
  FSubRegKey = QStringLiteral("Default");
  // The list is cleared directly because the scheme's own Clear does nothing once FReadOnly is
  // set.
  FMaps.Clear();
  FReadOnly = true;
  const TsqlCommands &commands = sqlCommands();
  // AddKeyMap ignores FReadOnly, so the scheme can still be filled here. It does refuse overlaps:
  // two table entries with overlapping default keys raise EKeysExists out of this method.
  for (int i = 0; i < commands.Count(); ++i)
    AddKeyMap(&commands.Get(i)->KeyMap);
}

void TKeyMappingScheme::Clear() {
  if (!FReadOnly)
    FMaps.Clear();
}

int TKeyMappingScheme::FindOverlappingMap(const TShortKeys &Keys, int Except) const {
  for (int i = 0; i < MapCount(); ++i)
    if (i != Except && KeysOverlap(GetMap(i)->Keys, Keys))
      return i;
  return -1;
}

int TKeyMappingScheme::AddKeyMap(int CommandID, const TShortKeys &Keys, bool NotChange) {
  // Both directions: a binding beside a longer one that begins with it would
  // hide the longer one from every lookup.
  const int holder = FindOverlappingMap(Keys);
  if (holder >= 0)
    throw EKeysExists(GetMap(holder)->CommandID);
  return FMaps.Add(std::make_unique<TKeyMap>(CommandID, Keys, NotChange));
}

int TKeyMappingScheme::AddKeyMap(const TKeyMap *Map) {
  return AddKeyMap(Map->CommandID, Map->Keys, Map->NotChange);
}

bool TKeyMappingScheme::AddKeyToMap(int MapIndex, const TShortKey &Key) {
  if (MapIndex < 0 || MapIndex >= MapCount() || GetMap(MapIndex)->NotChange)
    return false;
  TKeyMap *map = GetMap(MapIndex);
  // The key is appended first so that the whole new sequence can be checked, with this binding's
  // own index left out. This matters for a binding added with an empty list: giving it Ctrl+Q
  // fails when another one holds Ctrl+Q or Ctrl+Q, S, and the key is taken off again.
  map->Keys.append(Key);
  const int holder = FindOverlappingMap(map->Keys, MapIndex);
  if (holder >= 0) {
    map->Keys.removeLast();
    throw EKeysExists(GetMap(holder)->CommandID);
  }
  return true;
}

bool TKeyMappingScheme::DeleteKeyMaps(int I) {
  if (I < 0 || I >= MapCount() || GetMap(I)->NotChange)
    return false;
  FMaps.Delete(I);
  return true;
}

bool TKeyMappingScheme::DeleteMapsOfCommand(int CommandID) {
  bool deleted = false;
  // Counting down keeps the indexes still to be visited valid after a deletion.
  for (int i = MapCount() - 1; i >= 0; --i)
    if (GetMap(i)->CommandID == CommandID && !GetMap(i)->NotChange) {
      FMaps.Delete(i);
      deleted = true;
    }
  return deleted;
}

int TKeyMappingScheme::FindMapByCommand(int CommandID, int Pos) const {
  for (int i = std::max(Pos, 0); i < MapCount(); ++i)
    if (GetMap(i)->CommandID == CommandID)
      return i;
  return -1;
}

int TKeyMappingScheme::FindMapByKeyCombinations(const TShortKeys &Keys) const {
  for (int i = 0; i < MapCount(); ++i)
    if (IsKeyPrefix(Keys, GetMap(i)->Keys))
      return i;
  return -1;
}

QString TKeyMappingScheme::GetKeyStr(int CommandID) const {
  QStringList parts;
  for (int i = FindMapByCommand(CommandID); i >= 0; i = FindMapByCommand(CommandID, i + 1))
    parts << QLatin1Char('(') + KeyMapToText(GetMap(i)) + QLatin1Char(')');
  return parts.join(QStringLiteral(", "));
}

int TKeyMappingScheme::CommandForKey(quint32 Pressed) const {
  return LookupKey(Pressed, MapCount(), [this](int i) -> const TKeyMap & { return *GetMap(i); });
}

void TKeyMappingScheme::Assign(TPersistent *Source) {
  if (auto *src = qobject_cast<TKeyMappingScheme *>(Source)) {
    Clear();
    // The read-only flag is not copied, so the target keeps its own; TKeyMapping::Assign sets it
    // separately.
    FMaps.Assign(&src->FMaps);
    FName = src->FName;
    FSubRegKey = src->FSubRegKey;
    return;
  }
  TCollectionItem::Assign(Source);
}

void TKeyMappingScheme::AssignScheme(TPersistent *Source, bool AssignSubKey) {
  auto *src = qobject_cast<TKeyMappingScheme *>(Source);
  if (!src) {
    Assign(Source);
    return;
  }
  FMaps.Assign(&src->FMaps);
  FName = src->FName;
  if (AssignSubKey)
    FSubRegKey = src->FSubRegKey;
}

void TKeyMappingScheme::AssignTo(TPersistent *Dest) {
  if (auto *dest = qobject_cast<TKeyMappingScheme *>(Dest)) {
    dest->FMaps.Assign(&FMaps);
    dest->FReadOnly = FReadOnly;
    dest->FName = FName;
    return;
  }
  TCollectionItem::AssignTo(Dest);
}

namespace {

// Key paths from the root, whatever key the registry has open.
QString FromRoot(const QString &Key) {
  return Key.startsWith(QLatin1Char('\\')) ? Key : QLatin1Char('\\') + Key;
}

// A numbered value that exists and holds an integer; other values end the
// key list of a binding without stopping the load.
bool ReadIntegerValue(TRegistry &Reg, const QString &Name, int &Value) {
  if (!Reg.ValueExists(Name))
    return false;
  try {
    Value = Reg.ReadInteger(Name);
    return true;
  } catch (const Exception &) {
    return false;
  }
}

} // namespace

bool TKeyMappingScheme::LoadFromRegistry() {
  const TKeyMapping *mapping = Mapping();
  if (!mapping)
    return false;
  const std::unique_ptr<TRegistry> reg = mapping->CreateRegistry();
  const QString key = FromRoot(RegKey());
  // The Name value marks a stored scheme. It is tested before anything is cleared, so a missing
  // scheme returns false with the bindings in memory unchanged.
  if (!reg->OpenKeyReadOnly(key) || !reg->ValueExists(QStringLiteral("Name")))
    return false;
  FMaps.Clear();
  FName = reg->ReadString(QStringLiteral("Name"));
  // Bindings lie under subkeys 1, 2, 3 and so on, and the first number that cannot be opened ends
  // the list. A subkey without a readable command or first key is only skipped.
  for (int m = 1;; ++m) {
    const QString mapKey = key + QLatin1Char('\\') + QString::number(m);
    if (!reg->OpenKeyReadOnly(mapKey))
      break;
    int command = 0;
    if (!ReadIntegerValue(*reg, QStringLiteral("CommandID"), command))
      continue;
    TShortKeys keys;
    for (int i = 1;; ++i) {
      int shift = 0, keyCode = 0;
      // Ctrl+Q, S is read from Shift1, Key1, Shift2 and Key2; the missing Shift3 ends the
      // sequence.
      if (!ReadIntegerValue(*reg, QStringLiteral("Shift%1").arg(i), shift) ||
          !ReadIntegerValue(*reg, QStringLiteral("Key%1").arg(i), keyCode))
        break;
      keys.append(MakeShortKey(quint16(keyCode), quint16(shift)));
    }
    if (keys.isEmpty())
      continue;
    try {
      AddKeyMap(command, keys, false);
    } catch (const EKeysExists &e) {
      // A scheme stored before overlapping bindings were refused: the first
      // binding stays, so the lookup keeps reaching one of them.
      qWarning("Key scheme \"%s\": binding %d of command %d (%s) skipped, its keys overlap "
               "those of command %d",
               qPrintable(FName), m, command, qPrintable(ShortKeysToText(keys)), e.CommandID());
    }
  }
  return true;
}

void TKeyMappingScheme::SaveToRegistry() {
  const TKeyMapping *mapping = Mapping();
  if (FReadOnly || !mapping)
    return;
  const std::unique_ptr<TRegistry> reg = mapping->CreateRegistry();
  TRegistryTransaction transaction(*reg);
  const QString key = FromRoot(RegKey());
  // Deleting the key first removes leftovers. If five bindings were stored and three remain,
  // subkeys 4 and 5 would otherwise come back on loading.
  reg->DeleteKey(key);
  reg->OpenKey(key, true);
  reg->WriteString(QStringLiteral("Name"), FName);
  int number = 0;
  for (int i = 0; i < MapCount(); ++i) {
    const TKeyMap *map = GetMap(i);
    if (map->NotChange)
      continue;
    // The number advances only for bindings that are written, since a gap left by a fixed one
    // would end the list on loading.
    reg->OpenKey(key + QLatin1Char('\\') + QString::number(++number), true);
    reg->WriteInteger(QStringLiteral("CommandID"), map->CommandID);
    for (qsizetype k = 0; k < map->Keys.size(); ++k) {
      reg->WriteInteger(QStringLiteral("Shift%1").arg(k + 1), map->Keys[k].Shift);
      reg->WriteInteger(QStringLiteral("Key%1").arg(k + 1), map->Keys[k].Key);
    }
  }
  transaction.Commit();
}

void TKeyMappingScheme::DeleteFromRegistry() {
  if (const TKeyMapping *mapping = Mapping())
    mapping->CreateRegistry()->DeleteKey(FromRoot(RegKey()));
}

// ---------------------------------------------------------------------------
// TKeyMappingSchemes, TKeyMapping

TKeyMappingSchemes::TKeyMappingSchemes(TKeyMapping *Owner)
    : TCollection(CollectionItemClassOf<TKeyMappingScheme>()), FOwner(Owner) {}

QObject *TKeyMappingSchemes::GetOwner() const {
  return FOwner;
}

TKeyMapping::TKeyMapping(QObject *AOwner) : TComponent(AOwner) {}

TKeyMapping::~TKeyMapping() {
  // Schemes the user created and never named are not kept.
  if (FSchemas) {
    for (int i = 0; i < SchemeCount(); ++i) {
      TKeyMappingScheme *scheme = Schemas(i);
      if (scheme->Name().isEmpty() && scheme != FCurrentScheme && !scheme->ReadOnly()) {
        // An exception that leaves a destructor ends the program, so a failed deletion is dropped
        // here.
        try {
          scheme->DeleteFromRegistry();
        } catch (const Exception &) {
        }
      }
    }
  }
}

std::unique_ptr<TRegistry> TKeyMapping::CreateRegistry() const {
  // Callers get a registry of their own, so the key one method has open is not changed by another.
  auto reg = FStoreFileName.isEmpty() ? std::make_unique<TRegistry>(KEY_ALL_ACCESS)
                                      : std::make_unique<TRegistry>(KEY_ALL_ACCESS, FStoreFileName);
  reg->SetRootKey(FRoot);
  return reg;
}

void TKeyMapping::SetCurrentScheme(TKeyMappingScheme *Value) {
  if (Value == FCurrentScheme)
    return;
  FCurrentScheme = Value;
  if (!Value || FRegKey.isEmpty())
    return;
  const std::unique_ptr<TRegistry> reg = CreateRegistry();
  // The subkey is stored, not the name, because Reload compares it with the numbered key names.
  // "Default" matches none of them, so the default scheme then simply stays current.
  if (reg->OpenKey(FromRoot(FRegKey), true))
    reg->WriteString(QStringLiteral("ActiveScheme"), Value->SubKey());
}

void TKeyMapping::RecreateSchemes() {
  // The current scheme belongs to the collection about to be replaced, so the pointer is cleared
  // before it can dangle.
  FCurrentScheme = nullptr;
  FSchemas = std::make_unique<TKeyMappingSchemes>(this);
}

namespace {

bool IsAllDigits(const QString &S) {
  return !S.isEmpty() &&
         std::all_of(S.begin(), S.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

void TKeyMapping::LoadDefaults() {
  // The command table must be filled, extra commands included, before the default scheme copies
  // its keys. The table is shared by the whole process.
  RegisterEditorCommands(this, &sqlCommands(), OnGetExtraCommands);
  RecreateSchemes();
  TKeyMappingScheme *defaults = FSchemas->Add();
  FCurrentScheme = defaults;
  defaults->LoadDefaults();
}

void TKeyMapping::Reload() {
  // This puts the default scheme at index 0 and makes it current, which holds when no stored
  // scheme matches ActiveScheme. DeleteScheme and RemoveScheme fall back on that index.
  LoadDefaults();
  const std::unique_ptr<TRegistry> reg = CreateRegistry();
  if (FRegKey.isEmpty() || !reg->OpenKeyReadOnly(FromRoot(FRegKey)))
    return;
  const QString active = reg->ReadString(QStringLiteral("ActiveScheme"));
  for (const QString &name : reg->KeyNames()) {
    if (!IsAllDigits(name))
      continue;
    TKeyMappingScheme *scheme = FSchemas->Add();
    // The subkey has to be set before loading, as LoadFromRegistry builds its path from it, and
    // the read-only flag must be off for Clear to work.
    scheme->SetSubKey(name);
    scheme->SetReadOnly(false);
    scheme->Clear();
    if (!scheme->LoadFromRegistry())
      delete scheme;
    else if (name == active)
      FCurrentScheme = scheme;
  }
}

TKeyMappingScheme *TKeyMapping::NewScheme(const QString &Name) {
  if (!FSchemas)
    RecreateSchemes();
  int n = 1;
  auto used = [this](const QString &subKey) {
    for (int i = 0; i < SchemeCount(); ++i)
      if (Schemas(i)->SubKey() == subKey)
        return true;
    return false;
  };
  // The smallest free number is taken: with the subkeys Default, 1 and 3 in use, the new scheme
  // gets 2.
  while (used(QString::number(n)))
    ++n;
  TKeyMappingScheme *scheme = FSchemas->Add();
  scheme->SetName(Name);
  scheme->SetSubKey(QString::number(n));
  scheme->SetReadOnly(false);
  scheme->Clear();
  scheme->LoadFromRegistry();
  return scheme;
}

void TKeyMapping::DeleteScheme(int I) {
  TKeyMappingScheme *scheme = Schemas(I);
  if (scheme->ReadOnly())
    return;
  // The current scheme moves off this one first, or FCurrentScheme would point to a deleted
  // object.
  if (scheme == FCurrentScheme)
    SetCurrentScheme(Schemas(0));
  // The registry path is found through the collection, so the stored copy has to go while the
  // object still exists.
  scheme->DeleteFromRegistry();
  delete scheme;
}

void TKeyMapping::RemoveScheme(int I) {
  TKeyMappingScheme *scheme = Schemas(I);
  if (scheme->ReadOnly())
    return;
  // Set directly rather than through SetCurrentScheme, so ActiveScheme in the registry keeps its
  // value.
  if (scheme == FCurrentScheme)
    FCurrentScheme = Schemas(0);
  delete scheme;
}

void TKeyMapping::DeleteStoredScheme(const QString &SubKey) {
  if (!FRegKey.isEmpty() && !SubKey.isEmpty())
    CreateRegistry()->DeleteKey(FromRoot(FRegKey + QLatin1Char('\\') + SubKey));
}

void TKeyMapping::ResetToDefaults() {
  // Going down from the end keeps the remaining indexes valid. DeleteScheme passes over read-only
  // schemes.
  for (int i = SchemeCount() - 1; i >= 0; --i)
    DeleteScheme(i);
  Reload();
}

void TKeyMapping::Assign(TPersistent *Source) {
  auto *src = qobject_cast<TKeyMapping *>(Source);
  if (!src) {
    TComponent::Assign(Source);
    return;
  }
  FRoot = src->FRoot;
  FRegKey = src->FRegKey;
  FStoreFileName = src->FStoreFileName;
  RecreateSchemes();
  int current = -1;
  for (int i = 0; i < src->SchemeCount(); ++i) {
    TKeyMappingScheme *copy = FSchemas->Add();
    copy->Assign(src->Schemas(i));
    copy->SetReadOnly(src->Schemas(i)->ReadOnly());
    // The current scheme is carried over by position, since the pointer in src refers to the other
    // collection. Copies are added in the same order.
    if (src->Schemas(i) == src->FCurrentScheme)
      current = i;
  }
  FCurrentScheme = current >= 0 ? Schemas(current) : nullptr;
  OnGetExtraCommands = src->OnGetExtraCommands;
}
