#pragma once

#include "editorcore/ShortCuts.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Classes.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Editor commands and keyboard schemes. Every keyboard action of the SQL
// editor is a command with a number: up to 1000 the editing commands of the
// editor control, from 1001 the program's own. The process-wide command table
// lists every command with its caption and default keys; a keyboard scheme
// binds key sequences (one key, or two keystrokes such as Ctrl+Q, S) to
// commands; TKeyMapping holds the schemes and keeps them in the registry.

// Shift bits of a stored key.
enum : quint16 { ksShift = 1, ksAlt = 2, ksCtrl = 4 };

// One stored key: a virtual-key code and its shift bits.
struct TShortKey {
  quint16 Key = 0;
  quint16 Shift = 0;
};

// A key sequence of one or two keys.
using TShortKeys = QList<TShortKey>;

// The key with its shift bits reduced to Shift, Alt and Ctrl.
TShortKey MakeShortKey(quint16 Key, quint16 Shift);
// As one 32-bit value: the shift bits in the high half, the key in the low.
inline quint32 ShortKeyValue(const TShortKey &K) {
  return (quint32(K.Shift) << 16) | K.Key;
}
// Two keys are the same when both name a key and key and shift agree; a key
// value of 0 is never the same as anything, itself included.
bool SameShortKey(const TShortKey &A, const TShortKey &B);
// The shift bits of Qt modifiers, and back.
quint16 ShiftBitsOf(Qt::KeyboardModifiers Modifiers);
Qt::KeyboardModifiers ModifiersOfShiftBits(quint16 Shift);
// A stored key from a shortcut code, and back.
TShortKey ShortCutToShortKey(TShortCut ShortCut);
TShortCut ShortKeyToShortCut(const TShortKey &Key);

// Pressed keys: the shortcut code of the first keystroke in the low 16 bits
// and, for the second keystroke of a sequence, its code in the high 16 bits.
quint32 PressedKeys(TShortCut First, TShortCut Second = 0);
TShortKeys SplitPressedKeys(quint32 PressedKeys);
// Longer begins with Shorter (both non-empty, Shorter not longer than Longer).
bool IsKeyPrefix(const TShortKeys &Longer, const TShortKeys &Shorter);
// One of the two sequences begins with the other.
bool KeysOverlap(const TShortKeys &A, const TShortKeys &B);

// The display text of one key ("Shift+Ctrl+F").
QString ShortCutKeyText(quint16 Key, quint16 Shift);
QString ShortKeysToText(const TShortKeys &Keys);
// Reads "Ctrl+Q, S" (keys separated by commas); empty when a key is unknown.
TShortKeys TextToShortKeys(const QString &Text);

// A key sequence is already bound. CommandID is the holder's command.
class EKeysExists : public Exception {
public:
  explicit EKeysExists(int CommandID);
  int CommandID() const { return FCommandID; }

private:
  int FCommandID;
};

// One binding of a key sequence to a command.
class TKeyMap : public TPersistent {
  Q_OBJECT
public:
  explicit TKeyMap(QObject *parent = nullptr) : TPersistent(parent) {}
  TKeyMap(int CommandID, const TShortKeys &Keys, bool NotChange = false);

  void Assign(TPersistent *Source) override;

  TShortKeys Keys;
  int CommandID = 0;
  // A fixed binding: never changed, deleted or saved.
  bool NotChange = false;
};

QString KeyMapToText(const TKeyMap *Map);

// The bindings of one scheme, in order; owns its maps.
class TKeyMaps : public TPersistent {
  Q_OBJECT
public:
  explicit TKeyMaps(QObject *parent = nullptr) : TPersistent(parent) {}

  // Only from another TKeyMaps ("Unsupported source" otherwise).
  void Assign(TPersistent *Source) override;

  int Count() const { return int(FItems.size()); }
  TKeyMap *Items(int Index) const { return FItems.at(size_t(Index)).get(); }
  int Add(std::unique_ptr<TKeyMap> Map);
  void Delete(int Index);
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TKeyMap>> FItems;
};

// One entry of the command table: a command with one default key sequence.
class TsqlCommand {
public:
  QString Caption;
  QString Category;
  QString Description;
  TKeyMap KeyMap;
};

using TEnableShortCutsEvent = std::function<void(QObject *Sender, bool &Value)>;

// The command table. A command with several default key sequences has one
// entry per sequence; one without a default key has one entry with key 0.
class TsqlCommands {
public:
  void Add(int Command, const QString &Caption, const TShortKeys &Keys, const QString &Category,
           const QString &Description);
  void Clear() { FList.clear(); }
  int Count() const { return int(FList.size()); }
  TsqlCommand *Get(int I) const { return FList.at(size_t(I)).get(); }
  // The first entry at or after Pos of that command; -1 when none.
  int FindCommand(int Command, int Pos = 0) const;
  void RemoveCommand(int Command);
  // The command of a pressed-keys value: its id, -1 when the keystroke begins
  // a two-key sequence, 0 for none.
  int CommandForKey(quint32 PressedKeys) const;

  TEnableShortCutsEvent OnEnableShortCut;

private:
  std::vector<std::unique_ptr<TsqlCommand>> FList;
};

// The process-wide command table, filled with the built-in commands.
TsqlCommands &sqlCommands();

class TKeyMapping;
using TGetExtraCommandsEvent = std::function<void(QObject *Sender, TsqlCommands *Commands)>;

// Fills the table: the built-in commands in their order, then whatever Hook
// adds. Mapping (when a TKeyMapping) passes its OnEnableShortCut on.
void RegisterEditorCommands(QObject *Mapping, TsqlCommands *Commands,
                            const TGetExtraCommandsEvent &Hook);
// Adds one command with its caption, description and category translated
// through the message texts (identifier, built-in text).
void AddEditorCommand(TsqlCommands *Commands, int Command, const QString &CaptionId,
                      const QString &Caption, const QString &DescriptionId,
                      const QString &Description, const QString &CategoryId,
                      const QString &Category, const TShortKeys &Keys);

class TKeyMappingSchemes;

// One keyboard scheme: a name, its registry subkey and its bindings. No two
// bindings of a scheme overlap: neither sequence begins with the other.
class TKeyMappingScheme : public TCollectionItem {
  Q_OBJECT
public:
  explicit TKeyMappingScheme(TCollection *Collection = nullptr);

  QString SubKey() const { return FSubRegKey; }
  void SetSubKey(const QString &Value) { FSubRegKey = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  QString Name() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }
  int MapCount() const { return FMaps.Count(); }
  TKeyMap *GetMap(int I) const { return FMaps.Items(I); }
  const TKeyMaps &Maps() const { return FMaps; }
  // The owning component's key, a backslash and SubKey.
  QString RegKey() const;
  TKeyMapping *Mapping() const;

  virtual void LoadDefaults();
  virtual void Clear();

  // Appends a binding; raises EKeysExists with the holder's command when an
  // existing binding overlaps Keys.
  int AddKeyMap(int CommandID, const TShortKeys &Keys, bool NotChange = false);
  int AddKeyMap(const TKeyMap *Map);
  // Appends Key to binding MapIndex; false for a bad index or a fixed map;
  // raises EKeysExists (and takes the key off again) when the longer
  // sequence overlaps another binding.
  bool AddKeyToMap(int MapIndex, const TShortKey &Key);
  bool DeleteKeyMaps(int I);
  bool DeleteMapsOfCommand(int CommandID);
  int FindMapByCommand(int CommandID, int Pos = 0) const;
  // The first binding whose sequence is a prefix of Keys; -1 when none.
  int FindMapByKeyCombinations(const TShortKeys &Keys) const;
  // The first binding that overlaps Keys in either direction; -1 when none.
  int FindOverlappingMap(const TShortKeys &Keys, int Except = -1) const;
  // "(Home), (Ctrl+Q, S)": the command's bindings in order.
  QString GetKeyStr(int CommandID) const;
  int CommandForKey(quint32 PressedKeys) const;

  void Assign(TPersistent *Source) override;
  void AssignScheme(TPersistent *Source, bool AssignSubKey);

  bool LoadFromRegistry();
  void SaveToRegistry();
  void DeleteFromRegistry();

protected:
  void AssignTo(TPersistent *Dest) override;

private:
  QString FSubRegKey;
  TKeyMaps FMaps;
  bool FReadOnly = false;
  QString FName;
};

class TKeyMappingSchemes : public TCollection {
  Q_OBJECT
public:
  explicit TKeyMappingSchemes(TKeyMapping *Owner);
  TKeyMappingScheme *Add() { return static_cast<TKeyMappingScheme *>(TCollection::Add()); }
  TKeyMappingScheme *GetItem(int I) const { return static_cast<TKeyMappingScheme *>(Items(I)); }
  QObject *GetOwner() const override;
  TKeyMapping *Mapping() const { return FOwner; }

private:
  TKeyMapping *FOwner;
};

// The keyboard schemes of the program, kept below RegKey ("...\KeyMapping"):
// the read-only default scheme first, then the user's schemes.
class TKeyMapping : public TComponent {
  Q_OBJECT
public:
  explicit TKeyMapping(QObject *AOwner = nullptr);
  ~TKeyMapping() override;

  QString RegKey() const { return FRegKey; }
  void SetRegKey(const QString &Value) { FRegKey = Value; }
  HKEY Root() const { return FRoot; }
  void SetRoot(HKEY Value) { FRoot = Value; }
  // The registry store file; empty for the user's own.
  QString StoreFileName() const { return FStoreFileName; }
  void SetStoreFileName(const QString &Value) { FStoreFileName = Value; }

  TKeyMappingScheme *CurrentScheme() const { return FCurrentScheme; }
  // Stores the choice and writes "ActiveScheme" when it changes.
  void SetCurrentScheme(TKeyMappingScheme *Value);
  int SchemeCount() const { return FSchemas ? FSchemas->Count() : 0; }
  TKeyMappingScheme *Schemas(int I) const { return FSchemas->GetItem(I); }

  void Reload();
  // The commands and the default scheme alone, current, as Reload builds
  // them, the stored schemes left in the registry.
  void LoadDefaults();
  void ResetToDefaults();
  TKeyMappingScheme *NewScheme(const QString &Name);
  void DeleteScheme(int I);
  // Takes scheme I out of the schemes here only (the registry keeps it);
  // the default scheme becomes current in its place.
  void RemoveScheme(int I);
  // Deletes the stored scheme of that subkey from the registry.
  void DeleteStoredScheme(const QString &SubKey);
  void Assign(TPersistent *Source) override;

  // A registry opened on Root (and the store file).
  std::unique_ptr<TRegistry> CreateRegistry() const;

  TEnableShortCutsEvent OnEnableShortCut;
  TGetExtraCommandsEvent OnGetExtraCommands;

private:
  void RecreateSchemes();

  TKeyMappingScheme *FCurrentScheme = nullptr;
  QString FRegKey;
  HKEY FRoot = HKEY_CURRENT_USER;
  QString FStoreFileName;
  std::unique_ptr<TKeyMappingSchemes> FSchemas;
};
