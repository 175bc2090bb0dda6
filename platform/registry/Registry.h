#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// The per-user settings registry: a tree of keys with typed values, kept in
// one SQLite file per user ($XDG_CONFIG_HOME/Vantix/registry.sqlite, or the
// file named by TESSALY_REGISTRY). Key and value names are compared without
// regard to case and keep the case they were first written with; subkeys are
// listed in name order, values in the order they were created. Every write is
// one transaction, durable when it returns; other processes may write at the
// same time (they wait for each other).
//
// Every root key is its own tree in the same per-user file: HKEY_CURRENT_USER
// is the one the program uses, the others exist so that code naming them works
// (nothing shares them between users).

enum HKEY : std::uint32_t {
  HKEY_CLASSES_ROOT = 0x80000000u,
  HKEY_CURRENT_USER = 0x80000001u,
  HKEY_LOCAL_MACHINE = 0x80000002u,
  HKEY_USERS = 0x80000003u,
  HKEY_PERFORMANCE_DATA = 0x80000004u,
  HKEY_CURRENT_CONFIG = 0x80000005u,
  HKEY_DYN_DATA = 0x80000006u,
};

// Access rights asked for when opening keys.
enum : std::uint32_t {
  KEY_QUERY_VALUE = 0x0001,
  KEY_SET_VALUE = 0x0002,
  KEY_CREATE_SUB_KEY = 0x0004,
  KEY_ENUMERATE_SUB_KEYS = 0x0008,
  KEY_READ = 0x20019,
  KEY_WRITE = 0x20006,
  KEY_ALL_ACCESS = 0xF003F,
};

// Value types, numbered as the system numbers them.
enum : std::uint32_t {
  REG_NONE = 0,
  REG_SZ = 1,
  REG_EXPAND_SZ = 2,
  REG_BINARY = 3,
  REG_DWORD = 4,
  REG_MULTI_SZ = 7,
  REG_QWORD = 11,
};

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary, rdMultiString };

struct TRegDataInfo {
  TRegDataType RegData = rdUnknown;
  int DataSize = 0;
};

struct TRegKeyInfo {
  int NumSubKeys = 0;
  int MaxSubKeyLen = 0;
  int NumValues = 0;
  int MaxValueLen = 0;
  int MaxDataLen = 0;
};

class ERegistryException : public Exception {
public:
  using Exception::Exception;
};

// The store file the registry uses now: TESSALY_REGISTRY, else
// $XDG_CONFIG_HOME/Vantix/registry.sqlite (~/.config when XDG_CONFIG_HOME is unset).
QString RegistryStoreFileName();
// Closes this thread's cached connections to registry store files (a process
// that forks must do so before the fork).
void CloseRegistryConnections();
// The form in which the store keeps texts (string data, names), and back:
// UTF-8, where a lone surrogate takes the three bytes of its code point and
// a leading byte-order mark is a character of the text, so that every text
// reads back exactly as it was written.
QByteArray RegistryStoreText(const QString &Text);
QString RegistryTextOfStore(QByteArrayView Bytes);

class TRegistryStore;

// Access to the keys of one root, with one key open at a time.
class TRegistry {
public:
  explicit TRegistry(std::uint32_t AAccess = KEY_ALL_ACCESS);
  // A registry over another store file (tests, tools).
  TRegistry(std::uint32_t AAccess, const QString &StoreFileName);
  virtual ~TRegistry();

  HKEY RootKey() const { return FRootKey; }
  void SetRootKey(HKEY Value);
  std::uint32_t Access() const { return FAccess; }
  void SetAccess(std::uint32_t Value) { FAccess = Value; }
  bool LazyWrite() const { return FLazyWrite; }
  void SetLazyWrite(bool Value) { FLazyWrite = Value; }
  // The path of the open key below the root, without a leading backslash.
  QString CurrentPath() const { return FCurrentPath; }
  bool HasCurrentKey() const { return FCurrentKey != 0; }
  const QString &StoreFileName() const { return FStoreFileName; }

  // A key starting with "\" is taken from the root, any other from the open
  // key (or the root when none is open).
  bool OpenKey(const QString &Key, bool CanCreate);
  bool OpenKeyReadOnly(const QString &Key);
  bool CreateKey(const QString &Key);
  // Deletes the key with everything below it.
  bool DeleteKey(const QString &Key);
  bool KeyExists(const QString &Key);
  void CloseKey();
  // Copies the key with its subtree to NewName (which must not exist yet)
  // and, with Delete, deletes the old key; a key is never moved into its own
  // subtree (a copy there copies the tree as it was).
  void MoveKey(const QString &OldName, const QString &NewName, bool Delete);

  void GetKeyNames(TStrings *Strings);
  void GetValueNames(TStrings *Strings);
  QStringList KeyNames();
  QStringList ValueNames();
  bool HasSubKeys();
  bool GetKeyInfo(TRegKeyInfo &Value);

  bool ValueExists(const QString &Name);
  bool GetDataInfo(const QString &ValueName, TRegDataInfo &Value);
  TRegDataType GetDataType(const QString &ValueName);
  // -1 when the value does not exist.
  int GetDataSize(const QString &ValueName);
  bool DeleteValue(const QString &Name);
  void RenameValue(const QString &OldName, const QString &NewName);

  // Reads raise ERegistryException "Invalid data type for '%s'" for a value
  // of another type; ReadString of a missing value is empty, the others
  // raise "Failed to get data for '%s'".
  QString ReadString(const QString &Name);
  QString ReadExpandString(const QString &Name) { return ReadString(Name); }
  QStringList ReadMultiString(const QString &Name);
  int ReadInteger(const QString &Name);
  bool ReadBool(const QString &Name) { return ReadInteger(Name) != 0; }
  // 8-byte binary value holding an IEEE double.
  double ReadFloat(const QString &Name);
  QByteArray ReadBinaryData(const QString &Name);
  double ReadDateTime(const QString &Name) { return ReadFloat(Name); }

  // Writes raise ERegistryException "Failed to set data for '%s'" when the
  // key is not open for writing or the store refuses.
  void WriteString(const QString &Name, const QString &Value);
  void WriteExpandString(const QString &Name, const QString &Value);
  void WriteMultiString(const QString &Name, const QStringList &Value);
  void WriteInteger(const QString &Name, int Value);
  void WriteBool(const QString &Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }
  void WriteFloat(const QString &Name, double Value);
  void WriteBinaryData(const QString &Name, const QByteArray &Value);
  void WriteDateTime(const QString &Name, double Value) { WriteFloat(Name, Value); }

  // The raw value: type and bytes (strings as UTF-8, numbers little-endian).
  bool ReadRaw(const QString &Name, std::uint32_t &Type, QByteArray &Data);
  void WriteRaw(const QString &Name, std::uint32_t Type, const QByteArray &Data);

protected:
  bool CanWrite() const { return (FAccess & KEY_SET_VALUE) && !FReadOnlyKey; }
  // Resolves a key path (absolute or relative) to a key id; 0 when missing.
  std::int64_t FindKey(const QString &Key, QString *FullPath = nullptr);

private:
  friend class TRegistryTransaction;
  TRegistryStore &Store();

  QString FStoreFileName;
  HKEY FRootKey = HKEY_CURRENT_USER;
  std::uint32_t FAccess;
  bool FLazyWrite = true;
  bool FReadOnlyKey = false;
  std::int64_t FCurrentKey = 0;
  QString FCurrentPath;
};

// Groups the writes made through registries of this thread on the same store
// into one transaction: all of them are kept by Commit, none when the
// transaction ends without it (also on an exception). Transactions nest. A
// transaction for reading sees one state of the store throughout, whatever
// other processes write meanwhile.
class TRegistryTransaction {
public:
  explicit TRegistryTransaction(TRegistry &Registry, bool ForWriting = true);
  ~TRegistryTransaction();
  TRegistryTransaction(const TRegistryTransaction &) = delete;
  TRegistryTransaction &operator=(const TRegistryTransaction &) = delete;
  void Commit();

private:
  TRegistryStore *FStore;
};

// An INI object over a registry key: a section is a subkey of the key, an
// ident a string value in it. Integers and Booleans are written as decimal
// text ("1"/"0"); reading an integer takes decimal text or a 32-bit value, a
// missing or unparsable value giving the default.
class TRegIniFile : public TCustomIniFile {
public:
  // Opens FileName (a key path below HKEY_CURRENT_USER); with write access the
  // key is created when missing.
  explicit TRegIniFile(const QString &FileName, std::uint32_t AAccess = KEY_ALL_ACCESS);
  TRegIniFile(const QString &FileName, std::uint32_t AAccess, const QString &StoreFileName);
  ~TRegIniFile() override;

  TRegistry &Registry() { return FRegistry; }
  // Switches the root and opens the key path again under it (created when
  // missing only with write access).
  void SetRootKey(HKEY Value);
  HKEY RootKey() const { return FRegistry.RootKey(); }

  QString ReadString(const QString &Section, const QString &Ident, const QString &Default) override;
  void WriteString(const QString &Section, const QString &Ident, const QString &Value) override;
  int ReadInteger(const QString &Section, const QString &Ident, int Default) override;
  void WriteInteger(const QString &Section, const QString &Ident, int Value) override;
  bool ReadBool(const QString &Section, const QString &Ident, bool Default) override;
  void WriteBool(const QString &Section, const QString &Ident, bool Value) override;
  void ReadSection(const QString &Section, TStrings *Strings) override;
  void ReadSections(TStrings *Strings) override;
  void ReadSectionValues(const QString &Section, TStrings *Strings) override;
  void EraseSection(const QString &Section) override;
  void DeleteKey(const QString &Section, const QString &Ident) override;
  void UpdateFile() override {}
  bool SectionExists(const QString &Section) override;
  bool ValueExists(const QString &Section, const QString &Ident) override;

private:
  void OpenBase();
  // Opens Section below the base key; false when it does not exist (and
  // CanCreate is false). The base key is open again afterwards via Restore.
  bool OpenSection(const QString &Section, bool CanCreate);
  void Restore();

  TRegistry FRegistry;
  bool FBaseOpen = false;
};
